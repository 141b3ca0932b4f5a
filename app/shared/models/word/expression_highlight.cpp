#include "shared/models/word/expression_highlight.h"

#include "core/utils/white_space.h"
#include "shared/models/record_text.h"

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
    return position == m_positions.cend() ? QList<ExpressionHighlight>() : m_entries.at(*position).second;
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
        if (position == other.m_positions.cend() || other.m_entries.at(*position).second != entry.second)
            return false;
    }
    return true;
}

ExpressionHighlightMap unifyExpressionHighlightTypes(const ExpressionHighlightMap &bySentence)
{
    struct Choice
    {
        QString type;
        double score = 0.0;
    };
    const auto keyOf = [](const ExpressionHighlight &highlight) { return trimWhiteSpace(highlight.text).toLower(); };

    // Pass one: the type of each expression text.
    QHash<QString, Choice> chosen;
    for (const auto &[sentenceId, highlights] : bySentence) {
        for (const ExpressionHighlight &highlight : highlights) {
            QString key = keyOf(highlight);
            if (key.isEmpty())
                continue;
            const auto found = chosen.find(key);
            if (found == chosen.end())
                chosen.insert(std::move(key), Choice{highlight.type, highlight.score});
            else if (highlight.score > found->score)
                *found = Choice{highlight.type, highlight.score};
        }
    }

    // Pass two: a new map in the same order; lists without a change stay shared.
    ExpressionHighlightMap unified;
    unified.reserve(bySentence.size());
    for (const auto &[sentenceId, highlights] : bySentence) {
        QList<ExpressionHighlight> rewritten = highlights;
        for (qsizetype i = 0; i < highlights.size(); ++i) {
            const ExpressionHighlight &highlight = highlights.at(i);
            const QString key = keyOf(highlight);
            if (key.isEmpty())
                continue;
            const Choice &choice = *chosen.constFind(key);
            if (choice.type != highlight.type)
                rewritten[i].type = choice.type;
        }
        unified.insert(sentenceId, std::move(rewritten));
    }
    return unified;
}

} // namespace velmo
