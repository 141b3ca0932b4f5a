#pragma once

// The user's word book under the prefix "/user-words": the whole list (in full or as the compact
// catalog, decoded on a worker), one word by id or by its text, adding a word with or without the
// place it was saved, mastery, dismissing one saved place and deleting words. Failures throw
// PlainException with the server's message, or the fixed English text each operation names; a
// success without data fails every operation.

#include "core/api_client/repository_frame.h"
#include "shared/models/book/book_render.h"
#include "shared/models/user/user_word.h"

#include <QList>
#include <QSet>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// One element of the catalog: a word whose vocabulary values (`level`, `pos`, `phonetic`,
// `americanPhonetic`, `britishPhonetic`, `frq`, `tags`) stand at the top level. They become the
// word's `vocabulary`, replacing any the element carries; a word with none of them set (and no
// non-empty `tags`) has no vocabulary. Throws for an element that is not an object or whose
// `tags` is neither absent, null nor a list.
UserWord userWordFromCatalogJson(const json::Value &element);
// The catalog answer's data, a list of catalog elements, in its order. A plain function of its
// input: it runs on the client's worker.
QList<UserWord> parseUserWordCatalogList(const json::Value &data);

class UserWordsRepository : public Repository
{
public:
    // How long the server may take to generate a word's details.
    static constexpr std::chrono::milliseconds kEnrichReceiveTimeout{90'000};

    explicit UserWordsRepository(ApiClient &client, QString prefix = QStringLiteral("/user-words"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/all, decoded on the UI thread: the fallback of fetchCatalog. Throws the
    // failure's message, or "Failed to fetch all words".
    QCoro::Task<QList<UserWord>> fetchAllWords() const;
    // GET <prefix>/catalog, its text decoded and every word built on the client's worker. Throws
    // the failure's message, or "Failed to fetch catalog".
    QCoro::Task<QList<UserWord>> fetchCatalog() const;
    // GET <prefix>/<id>. Throws the failure's message, or "Failed to fetch word detail".
    QCoro::Task<UserWord> fetchWordDetail(qint64 wordId) const;
    // GET <prefix>/word/<word as one path segment>, with `language` when given. Throws the
    // failure's message, or "Failed to get user word".
    QCoro::Task<UserWord> getUserWordByWord(QString word,
                                            std::optional<QString> language = std::nullopt) const;

    // Where a word is saved from: a transcript sentence, or else a block of a book.
    struct AddWordSource
    {
        std::optional<QString> phonetic;
        std::optional<QString> sourceLanguage;
        std::optional<qint64> sentenceId;
        std::optional<BookWordContext> bookContext;
    };
    // POST <prefix>/add with `word`, `transcriptId`, `type` ("word" or "phrase"), `phonetic` when
    // given (also empty), `sourceLanguage` when given and not empty, then `sentenceId`, or else
    // `bookContext` {`bookKey`, `chapterHref`, `blockKey`, `blockIndex`, `blockText`}. Throws the
    // failure's message, or "Failed to add word".
    QCoro::Task<UserWord> addWord(QString word, qint64 transcriptId, QString type,
                                  AddWordSource source = {}) const;
    // POST <prefix>/add-standalone with `word`, `type`, and `sourceLanguage` when given and not
    // empty. Throws the failure's message, or "Failed to add word".
    QCoro::Task<UserWord> addStandaloneWord(std::optional<QString> sourceLanguage, QString type,
                                            QString word) const;
    // PATCH <prefix>/master with `wordId`: the word as the server now has it. Throws the failure's
    // message, or "Failed to mark word as mastered".
    QCoro::Task<UserWord> markAsMastered(qint64 wordId) const;
    // PATCH <prefix>/unmaster with `wordId`. Throws the failure's message, or "Failed to mark word
    // as unmastered".
    QCoro::Task<UserWord> markAsUnmastered(qint64 wordId) const;
    // PATCH <prefix>/anchors/<id>/dismiss; the answer's data must be an object. Throws the
    // failure's message, or "Failed to dismiss anchor".
    QCoro::Task<void> dismissAnchor(qint64 anchorId) const;
    // DELETE <prefix>/<id>; the answer's data must be an object. Throws the failure's message, or
    // "Failed to delete word".
    QCoro::Task<void> deleteWord(qint64 wordId) const;
    // POST /word-tags/delete-words (outside the prefix) with `wordIds` in the given order, each id
    // once: the ids the server deleted (`deletedIds`). Throws the failure's message alone.
    QCoro::Task<QSet<qint64>> deleteWords(QList<qint64> wordIds) const;

    // POST <prefix>/<id>/enrich without a body, waiting up to 90 s for the answer: the word with
    // its generated details. Throws PlainException with the failure's message, a success without
    // data included.
    QCoro::Task<UserWord> enrichWord(qint64 wordId) const;
};

} // namespace velmo
