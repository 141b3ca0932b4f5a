#pragma once

// The user's personal word tags on the server: the tags with the saved words and sentences
// (snips) each carries, creating, renaming and removing a tag, tagging many words and snips at
// once, and the server's tag suggestions. Every path is whole (no prefix); every failure throws
// PlainException with the failure's message alone.

#include "core/api_client/repository_frame.h"
#include "shared/models/word/personal_word_tag.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

// A word that carries a tag.
struct WordTagLink
{
    qint64 tagId = 0;
    qint64 wordId = 0;

    bool operator==(const WordTagLink &) const = default;
};
size_t qHash(const WordTagLink &record, size_t seed = 0) noexcept;

struct WordTagSuggestion
{
    WordTagLink link;
    QString reason;
    QString tagName;
    QString word;

    bool operator==(const WordTagSuggestion &) const = default;
};
size_t qHash(const WordTagSuggestion &record, size_t seed = 0) noexcept;

struct WordTagSuggestions
{
    QString status;
    // In the server's order.
    QList<WordTagSuggestion> suggestions;

    bool operator==(const WordTagSuggestions &) const = default;
};
size_t qHash(const WordTagSuggestions &record, size_t seed = 0) noexcept;

class WordTagsRepository : public Repository
{
public:
    // No prefix: each operation names its whole path.
    explicit WordTagsRepository(ApiClient &client)
        : Repository(QString(), client)
    {}

    // GET /word-tags: the tags in the server's order, each with the word ids of `links` and the
    // snip ids of `sentenceLinks` (optional) grouped under its id in answer order; links of
    // unknown tags are dropped. A success without data fails.
    QCoro::Task<QList<PersonalWordTag>> fetch() const;
    // POST /word-tags with `name`.
    QCoro::Task<void> create(QString name) const;
    // PATCH /word-tags/<id> with `name`.
    QCoro::Task<void> rename(qint64 tagId, QString name) const;
    // DELETE /word-tags/<id>.
    QCoro::Task<void> remove(qint64 tagId) const;
    // POST /word-tags/batch with `wordIds`, `snipIds` (only when there are some), `tagIds` and
    // `action` "remove" or "add". Each list in the caller's order, each id once.
    QCoro::Task<void> updateWords(QList<qint64> wordIds, QList<qint64> tagIds, bool remove,
                                  QList<qint64> snipIds = {}) const;
    // POST /word-tags/suggest with `language` (the interface language). A success without data
    // fails.
    QCoro::Task<WordTagSuggestions> suggest(QString language) const;
    // POST /word-tags/suggestions/apply with `links` ({`wordId`, `tagId`} each) and `remove`
    // (true takes back links applied earlier): the links the server applied or removed. A
    // success without data fails.
    QCoro::Task<QList<WordTagLink>> applySuggestions(QList<WordTagLink> links, bool remove) const;

    // The tag list of a GET /word-tags answer's data.
    static QList<PersonalWordTag> tagsFromData(const json::Value &data);
};

} // namespace velmo
