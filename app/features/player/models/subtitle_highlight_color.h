#pragma once

// The colour that marks the playing part of a subtitle: one of six named colours or a custom
// colour "#RRGGBB" (upper-case digits). The value keeps only the name; `resolve` turns it into a
// screen colour for a given colour scheme.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace velmo {

// What `resolve` reads of the theme: its primary colour (ARGB) and whether it is dark.
struct HighlightColorScheme
{
    quint32 primary = 0xFF000000u;
    bool dark = false;
};

class SubtitleHighlightColor
{
public:
    // The colour named "theme".
    SubtitleHighlightColor();

    // A "#" and six hexadecimal digits (either case) gives the custom colour in upper case; one of
    // the six names gives that colour; anything else, or no name, gives "theme".
    static SubtitleHighlightColor fromName(const std::optional<QString> &name);
    // "#" and the red, green and blue bits of an ARGB colour; alpha is dropped.
    static SubtitleHighlightColor custom(quint32 argb);

    // "theme", "amber", "green", "blue", "purple", "pink", in list order.
    static const QStringList &namedColors();

    const QString &name() const { return m_name; }
    bool isCustom() const { return m_name.startsWith(QLatin1Char('#')); }

    // An opaque ARGB colour. Named colours take their bright variant in a dark scheme or over
    // video; "theme" and unknown names give the scheme's primary colour.
    quint32 resolve(const HighlightColorScheme &scheme, bool overVideo) const;

    bool operator==(const SubtitleHighlightColor &) const = default;
    QString toString() const;

private:
    explicit SubtitleHighlightColor(QString name);

    QString m_name;
};

size_t qHash(const SubtitleHighlightColor &color, size_t seed = 0) noexcept;

} // namespace velmo
