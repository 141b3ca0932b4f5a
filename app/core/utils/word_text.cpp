#include "core/utils/word_text.h"

#include <QRegularExpression>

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
