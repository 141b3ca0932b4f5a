#include "core/utils/word_text.h"

#include "core/utils/record_hash.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QString labelOrItself(const QString &item, const std::function<QString(PosTag)> &label)
{
    const std::optional<PosTag> tag = posTagOf(item);
    return tag ? label(*tag) : item;
}

} // namespace

VELMO_RECORD_HASH(TextSegment)

QString normalizeWordBookMatchToken(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("\\A\\p{P}+"));
    static const QRegularExpression trailing(QStringLiteral("\\p{P}+\\z"));
    QString token = text.trimmed().toLower();
    token.remove(leading);
    token.remove(trailing);
    return token;
}

bool isPunctuationOrNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    static const QRegularExpression punctuation(QStringLiteral("\\A[\\p{P}\\p{S}]+\\z"));
    return digits.match(text).hasMatch() || punctuation.match(text).hasMatch();
}

QList<TextSegment> splitTextByMatches(const QString &query, const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return {TextSegment{text, false}};
    QList<TextSegment> segments;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, from, Qt::CaseInsensitive)) {
        if (at > from)
            segments.append(TextSegment{text.mid(from, at - from), false});
        segments.append(TextSegment{text.mid(at, needle.size()), true});
        from = at + needle.size();
    }
    if (from < text.size())
        segments.append(TextSegment{text.mid(from), false});
    return segments;
}

QList<TextSegment> splitTextByQueries(const QString &text, const QStringList &queries)
{
    QStringList needles;
    for (const QString &query : queries) {
        const QString needle = query.trimmed();
        if (!needle.isEmpty() && !needles.contains(needle, Qt::CaseInsensitive))
            needles.append(needle);
    }
    std::stable_sort(needles.begin(), needles.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const auto isWordCharacter = [](QChar character) {
        switch (character.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Thai:
        case QChar::Script_Lao:
        case QChar::Script_Khmer:
        case QChar::Script_Myanmar:
            return false;
        default:
            return character.isLetterOrNumber();
        }
    };
    const auto matchesAt = [&](const QString &needle, qsizetype at) {
        if (QStringView(text).mid(at, needle.size()).compare(needle, Qt::CaseInsensitive) != 0)
            return false;
        if (isWordCharacter(needle.front()) && at > 0 && isWordCharacter(text.at(at - 1)))
            return false;
        const qsizetype end = at + needle.size();
        return !(isWordCharacter(needle.back()) && end < text.size() &&
                 isWordCharacter(text.at(end)));
    };
    QList<TextSegment> segments;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const auto found =
            std::find_if(needles.cbegin(), needles.cend(), [&](const QString &needle) {
                return at + needle.size() <= text.size() && matchesAt(needle, at);
            });
        if (found == needles.cend()) {
            ++at;
            continue;
        }
        if (at > plainFrom)
            segments.append(TextSegment{text.mid(plainFrom, at - plainFrom), false});
        segments.append(TextSegment{text.mid(at, found->size()), true});
        at += found->size();
        plainFrom = at;
    }
    if (plainFrom < text.size())
        segments.append(TextSegment{text.mid(plainFrom), false});
    return segments;
}

PosTagBandMetrics posTagBandMetrics(double fontSize)
{
    double size = std::isfinite(fontSize) ? fontSize : 14.0;
    if (size < 0)
        size = 0;
    return PosTagBandMetrics{std::clamp(size * 0.06, 1.5, 3.0),
                             std::clamp(size * 0.4375, 4.0, 8.0)};
}

std::optional<PosTag> posTagOf(const QString &tag)
{
    struct Name
    {
        const char *text;
        PosTag tag;
    };
    static constexpr Name names[] = {
        {"noun", PosTag::noun},      {"n.", PosTag::noun},
        {"n", PosTag::noun},         {"verb", PosTag::verb},
        {"v.", PosTag::verb},        {"v", PosTag::verb},
        {"adj", PosTag::adjective},  {"adjective", PosTag::adjective},
        {"adj.", PosTag::adjective}, {"adv", PosTag::adverb},
        {"adverb", PosTag::adverb},  {"adv.", PosTag::adverb},
        {"other", PosTag::other},    {"particle", PosTag::particle},
        {"part.", PosTag::particle}, {"phrase", PosTag::phrase},
        {"phr.", PosTag::phrase},    {"phr", PosTag::phrase},
    };
    const QString key = tag.trimmed().toLower();
    for (const Name &name : names) {
        if (key == QLatin1StringView(name.text))
            return name.tag;
    }
    return std::nullopt;
}

QString localizePosTag(const std::optional<QString> &tag,
                       const std::function<QString(PosTag)> &label)
{
    const QString trimmed = trimmedOrEmpty(tag);
    if (trimmed.isEmpty())
        return QString();
    if (!trimmed.contains(QLatin1Char(',')))
        return labelOrItself(trimmed, label);
    QStringList labels;
    for (const QString &item : trimmed.split(QLatin1Char(','))) {
        const QString part = item.trimmed();
        if (!part.isEmpty())
            labels.append(labelOrItself(part, label));
    }
    return labels.join(QStringLiteral("、"));
}

std::optional<QString> localizeWordFormKinds(const QStringList &kinds,
                                             const std::function<QString(WordFormKind)> &label)
{
    struct Name
    {
        const char *text;
        WordFormKind kind;
    };
    static constexpr Name names[] = {
        {"lemma", WordFormKind::lemma},
        {"third_person", WordFormKind::thirdPerson},
        {"past", WordFormKind::past},
        {"past_participle", WordFormKind::pastParticiple},
        {"gerund", WordFormKind::gerund},
        {"plural", WordFormKind::plural},
        {"comparative", WordFormKind::comparative},
        {"superlative", WordFormKind::superlative},
    };
    QStringList labels;
    for (const QString &kind : kinds) {
        const QString key = kind.trimmed().toLower();
        for (const Name &name : names) {
            if (key == QLatin1StringView(name.text)) {
                labels.append(label(name.kind));
                break;
            }
        }
    }
    if (labels.isEmpty())
        return std::nullopt;
    return labels.join(QLatin1Char('/'));
}

std::optional<QString> germanArticleOf(const std::optional<QString> &gender)
{
    QString key = trimmedOrEmpty(gender).toLower();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    static const QStringList masculine{QStringLiteral("masculine"), QStringLiteral("masc"),
                                       QStringLiteral("m"), QStringLiteral("maskulin"),
                                       QStringLiteral("der")};
    static const QStringList feminine{QStringLiteral("feminine"), QStringLiteral("fem"),
                                      QStringLiteral("f"), QStringLiteral("feminin"),
                                      QStringLiteral("die")};
    static const QStringList neuter{QStringLiteral("neuter"), QStringLiteral("neut"),
                                    QStringLiteral("n"), QStringLiteral("neutrum"),
                                    QStringLiteral("das")};
    if (masculine.contains(key))
        return QStringLiteral("der");
    if (feminine.contains(key))
        return QStringLiteral("die");
    if (neuter.contains(key))
        return QStringLiteral("das");
    return std::nullopt;
}

std::optional<QString> germanGenderedHeadword(const std::optional<QString> &gender,
                                              const std::optional<QString> &lemma,
                                              const std::optional<QString> &word)
{
    const std::optional<QString> article = germanArticleOf(gender);
    if (!article)
        return std::nullopt;
    QString headword = trimmedOrEmpty(lemma);
    if (headword.isEmpty())
        headword = trimmedOrEmpty(word);
    if (headword.isEmpty())
        return std::nullopt;
    return *article + QLatin1Char(' ') + headword;
}

} // namespace velmo
