#pragma once

// Handles on the application's bundled pictures (resource paths under ":/velmo/"): an SVG drawn
// as a picture, a raster image drawn at a size, and the raster image itself for places that take
// one.

#include "core/widgets/parts/app_image.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmo {

class SvgGenImage
{
public:
    explicit SvgGenImage(QString path)
        : m_path(std::move(path))
    {}
    const QString &path() const { return m_path; }

    // The picture centred in its bounds at the size, fitted (contain by default), recoloured
    // by the colour filter when given.
    QWidget *svg(std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                 ImageFit fit = ImageFit::contain,
                 std::optional<QColor> colorFilter = std::nullopt) const;

private:
    QString m_path;
};

class AssetGenImage
{
public:
    explicit AssetGenImage(QString path)
        : m_path(std::move(path))
    {}
    const QString &path() const { return m_path; }

    QWidget *image(std::optional<int> width = std::nullopt,
                   std::optional<int> height = std::nullopt, ImageFit fit = ImageFit::contain,
                   Qt::Alignment alignment = Qt::AlignCenter,
                   bool excludeFromSemantics = false) const;
    // The decoded image; a null image when the asset is missing.
    QImage provider() const;

private:
    QString m_path;
};

} // namespace velmo
