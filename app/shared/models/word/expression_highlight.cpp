#include "shared/models/word/expression_highlight.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

namespace velmo {

ExpressionHighlight ExpressionHighlight::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ExpressionHighlight");
    ExpressionHighlight highlight;
    highlight.text = in.required<QString>("text");
    highlight.start = in.required<qint64>("start");
    highlight.end = in.required<qint64>("end");
    highlight.type = in.required<QString>("type");
    highlight.score = in.required<double>("score");
    highlight.contextMeaning = in.required<QString>("contextMeaning");
    highlight.whyUseful = in.required<QString>("whyUseful");
    highlight.patterns = in.valueOr<QStringList>("patterns", {});
    return highlight;
}

json::Object ExpressionHighlight::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text)
        .set("start", start)
        .set("end", end)
        .set("type", type)
        .set("score", score)
        .set("contextMeaning", contextMeaning)
        .set("whyUseful", whyUseful)
        .set("patterns", patterns);
    return out.take();
}

QString ExpressionHighlight::toString() const
{
    return RecordText("ExpressionHighlight")
        .field("text", text)
        .field("start", start)
        .field("end", end)
        .field("type", type)
        .field("score", score)
        .field("contextMeaning", contextMeaning)
        .field("whyUseful", whyUseful)
        .field("patterns", patterns)
        .take();
}

QList<ExpressionHighlight> ExpressionHighlightMap::value(qint64 sentenceId) const
{
    const auto position = m_positions.constFind(sentenceId);
    return position == m_positions.cend() ? QList<ExpressionHighlight>()
                                          : m_entries.at(*position).second;
}

void ExpressionHighlightMap::insert(qint64 sentenceId, QList<ExpressionHighlight> highlights)
{
    const auto position = m_positions.constFind(sentenceId);
    if (position != m_positions.cend()) {
        m_entries[*position].second = std::move(highlights);
        return;
    }
    m_positions.insert(sentenceId, m_entries.size());
    m_entries.append({sentenceId, std::move(highlights)});
}

void ExpressionHighlightMap::reserve(qsizetype size)
{
    m_entries.reserve(size);
    m_positions.reserve(size);
}

bool ExpressionHighlightMap::operator==(const ExpressionHighlightMap &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (const Entry &entry : m_entries) {
        const auto position = other.m_positions.constFind(entry.first);
        if (position == other.m_positions.cend() ||
            other.m_entries.at(*position).second != entry.second)
            return false;
    }
    return true;
}

size_t qHash(const ExpressionHighlightMap &map, size_t seed) noexcept
{
    size_t sum = 0;
    for (const ExpressionHighlightMap::Entry &entry : map.entries())
        sum += ::qHash(quint64(hashValue(entry.second, ::qHash(entry.first))));
    return qHashMulti(seed, map.size(), sum);
}

ExpressionHighlightMap unifyExpressionHighlightTypes(const ExpressionHighlightMap &bySentence)
{
    struct Choice
    {
        QString type;
        double score = 0.0;
    };
    constexpr qsizetype kNoChoice = -1;

    // Pass one: the type of each expression text, and for each highlight in walking order the
    // choice its text belongs to.
    qsizetype total = 0;
    for (const auto &[sentenceId, highlights] : bySentence)
        total += highlights.size();
    QList<Choice> choices;
    QHash<QString, qsizetype> choiceOfText;
    QList<qsizetype> choiceOfHighlight;
    choiceOfHighlight.reserve(total);
    for (const auto &[sentenceId, highlights] : bySentence) {
        for (const ExpressionHighlight &highlight : highlights) {
            QString key = trimWhiteSpace(highlight.text).toLower();
            if (key.isEmpty()) {
                choiceOfHighlight.append(kNoChoice);
                continue;
            }
            const auto found = choiceOfText.constFind(key);
            if (found == choiceOfText.cend()) {
                choiceOfHighlight.append(choices.size());
                choiceOfText.insert(std::move(key), choices.size());
                choices.append(Choice{highlight.type, highlight.score});
                continue;
            }
            choiceOfHighlight.append(*found);
            Choice &choice = choices[*found];
            if (highlight.score > choice.score)
                choice = Choice{highlight.type, highlight.score};
        }
    }

    // Pass two: a new map in the same order; lists without a change stay shared.
    ExpressionHighlightMap unified;
    unified.reserve(bySentence.size());
    qsizetype walked = 0;
    for (const auto &[sentenceId, highlights] : bySentence) {
        QList<ExpressionHighlight> rewritten = highlights;
        for (qsizetype i = 0; i < highlights.size(); ++i) {
            const qsizetype choice = choiceOfHighlight.at(walked++);
            if (choice != kNoChoice && choices.at(choice).type != highlights.at(i).type)
                rewritten[i].type = choices.at(choice).type;
        }
        unified.insert(sentenceId, std::move(rewritten));
    }
    return unified;
}

VELMO_RECORD_HASH(ExpressionHighlight)

} // namespace velmo
