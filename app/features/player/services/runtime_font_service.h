#pragma once

// The loader of the fonts downloaded at run time: the player starts a font's download early
// (preheating), so that its files are there when a subtitle is drawn in it.

#include "shared/models/font/font_catalog.h"

#include <QList>
#include <QString>

namespace velmo {

class RuntimeFontService
{
public:
    virtual ~RuntimeFontService() = default;
    // Starts loading the family's weight files (address and weight each) once per catalog
    // version and family, without waiting; a family already loading or loaded is not fetched
    // again.
    virtual void ensureLoaded(const QString &family, qint64 version,
                              const QList<FontWeightUrl> &files) = 0;
};

// Loads nothing: text shows in the system font.
class NoRuntimeFontService final : public RuntimeFontService
{
public:
    void ensureLoaded(const QString &, qint64, const QList<FontWeightUrl> &) override {}
};

} // namespace velmo
