#include "features/player/models/subtitle_highlight_color.h"

#include "core/utils/record_text.h"

#include <QHash>
#include <QStringList>
#include <array>

namespace velmo {

namespace {

struct NamedVariant
{
    QLatin1StringView name;
    quint32 bright;
    quint32 normal;
};

constexpr std::array<NamedVariant, 5> kVariants{{
    {QLatin1StringView("amber"), 0xFFFFD740u, 0xFFF57F17u},
    {QLatin1StringView("green"), 0xFF69F0AEu, 0xFF2E7D32u},
    {QLatin1StringView("blue"), 0xFF40C4FFu, 0xFF1565C0u},
    {QLatin1StringView("purple"), 0xFFB388FFu, 0xFF6A1B9Au},
    {QLatin1StringView("pink"), 0xFFFF80ABu, 0xFFC2185Bu},
}};

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// "^#[0-9a-fA-F]{6}$"
bool isCustomColorName(const QString &name)
{
    if (name.size() != 7 || name.front() != QLatin1Char('#'))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (!isHexDigit(name.at(i)))
            return false;
    }
    return true;
}

} // namespace

SubtitleHighlightColor::SubtitleHighlightColor()
    : m_name(QStringLiteral("theme"))
{}

SubtitleHighlightColor::SubtitleHighlightColor(QString name)
    : m_name(std::move(name))
{}

const QStringList &SubtitleHighlightColor::namedColors()
{
    static const QStringList names{QStringLiteral("theme"),  QStringLiteral("amber"),
                                   QStringLiteral("green"),  QStringLiteral("blue"),
                                   QStringLiteral("purple"), QStringLiteral("pink")};
    return names;
}

SubtitleHighlightColor SubtitleHighlightColor::fromName(const std::optional<QString> &name)
{
    if (!name)
        return {};
    if (isCustomColorName(*name))
        return SubtitleHighlightColor(name->toUpper());
    if (namedColors().contains(*name))
        return SubtitleHighlightColor(*name);
    return {};
}

SubtitleHighlightColor SubtitleHighlightColor::custom(quint32 argb)
{
    return SubtitleHighlightColor(
        QLatin1Char('#') +
        QString::number(argb & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper());
}

quint32 SubtitleHighlightColor::resolve(const HighlightColorScheme &scheme, bool overVideo) const
{
    if (m_name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const quint32 rgb = m_name.mid(1).toUInt(&ok, 16);
        return ok ? (0xFF000000u | (rgb & 0xFFFFFFu)) : scheme.primary;
    }
    const bool bright = overVideo || scheme.dark;
    for (const NamedVariant &variant : kVariants) {
        if (m_name == variant.name)
            return bright ? variant.bright : variant.normal;
    }
    return scheme.primary;
}

QString SubtitleHighlightColor::toString() const
{
    return RecordText("SubtitleHighlightColor").field("name", m_name).take();
}

size_t qHash(const SubtitleHighlightColor &color, size_t seed) noexcept
{
    return qHash(color.name(), seed);
}

} // namespace velmo
