#pragma once

// One expression the server found in one sentence, and the highlights of a transcript by
// sentence id, in which one expression text is made to carry one type across all sentences.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace velmo {

struct ExpressionHighlight
{
    // The expression's words in the sentence.
    QString text;
    // Character offsets in the sentence text; a word whose range lies between them belongs to
    // the expression.
    qint64 start = 0;
    qint64 end = 0;
    // An expression type id of the catalog.
    QString type;
    // Higher wins when texts are given one type.
    double score = 0.0;
    QString contextMeaning;
    QString whyUseful;
    QStringList patterns;

    // Renderers merge the marks of consecutive words that carry equal highlights.
    bool operator==(const ExpressionHighlight &) const = default;
    static ExpressionHighlight fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ExpressionHighlight &record, size_t seed = 0) noexcept;

// Highlights per sentence id, in the order the sentences were first inserted. Inserting a
// sentence that is present replaces its list in place. Two maps are equal when they hold equal
// lists under the same ids, whatever their order.
class ExpressionHighlightMap
{
public:
    using Entry = std::pair<qint64, QList<ExpressionHighlight>>;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(qint64 sentenceId) const { return m_positions.contains(sentenceId); }
    // Empty for a sentence without highlights.
    QList<ExpressionHighlight> value(qint64 sentenceId) const;
    void insert(qint64 sentenceId, QList<ExpressionHighlight> highlights);
    void reserve(qsizetype size);

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const ExpressionHighlightMap &other) const;

private:
    QList<Entry> m_entries;
    QHash<qint64, qsizetype> m_positions;
};

// Follows equality: the entries in any order.
size_t qHash(const ExpressionHighlightMap &map, size_t seed = 0) noexcept;

// One type per expression text (trimmed, case ignored) across all sentences: the type of its
// highest-scoring highlight, the first one met on equal scores. Highlights of another type are
// replaced by copies with the chosen type; everything else, order included, is unchanged.
// Highlights whose text is blank keep their type.
ExpressionHighlightMap unifyExpressionHighlightTypes(const ExpressionHighlightMap &bySentence);

} // namespace velmo
