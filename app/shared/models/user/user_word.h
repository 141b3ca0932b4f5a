#pragma once

// One entry of the user's word book as the server keeps it: the saved word or phrase, its
// mastery and review state, its word family, its dictionary entry and the places (a sentence of a
// transcript or a block of a book) where the user saved it.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "shared/models/review/review.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/user/user_word_status.h"
#include "shared/models/word/translate.h"
#include "shared/models/word/vocabulary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

enum class UserWordType { word, phrase };
const json::EnumCodec<UserWordType> &userWordTypeCodec();

// One place where the user saved the entry: a sentence of a transcript (`transcript`,
// `sentence`) or a block of a book (`bookKey` to `blockText`).
struct UserWordTranscripts
{
    qint64 id = 0;
    std::optional<Transcript> transcript;
    std::optional<Sentence> sentence;
    std::optional<QString> bookKey;
    // The chapter's address within the book.
    std::optional<QString> chapterHref;
    // The readable block within the chapter.
    std::optional<QString> blockKey;
    std::optional<qint64> blockIndex;
    std::optional<QString> blockText;
    // The explanation of the entry in this place.
    std::optional<WordTranslate> translateWord;
    std::optional<QString> sentenceTranslation;

    bool operator==(const UserWordTranscripts &) const = default;
    static UserWordTranscripts fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const UserWordTranscripts &record, size_t seed = 0) noexcept;

struct UserWord
{
    qint64 id = 0;
    QString word;
    DateTime createdAt;
    DateTime updatedAt;
    UserWordType type = UserWordType::word;
    UserWordStatus status = UserWordStatus::unmastered;
    std::optional<QString> language;
    // In how many places the entry was saved; lists fall back to the number of `transcripts`.
    std::optional<qint64> sourceCount;
    std::optional<QString> definition;
    // Absent when the entry is not scheduled for review.
    std::optional<ReviewSchedulerState> reviewState;
    std::optional<DateTime> nextReviewAt;
    // The other forms of the word's family.
    QStringList familyForms;
    // Read leniently: see userWordFamilyFormDetailsFromJson.
    QList<WordFamilyForm> familyFormDetails;
    std::optional<Vocabulary> vocabulary;
    // Absent and empty differ.
    std::optional<QList<UserWordTranscripts>> transcripts;

    bool operator==(const UserWord &) const = default;
    // `type` must name a type (an argument error otherwise); `status` and `reviewState` fail on
    // names they do not know, and default to unmastered and none.
    static UserWord fromJson(const json::Value &value);
    // All fifteen keys, nulls written.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const UserWord &record, size_t seed = 0) noexcept;

// The JSON objects of a list, read as family forms in order; every other element is skipped, and
// a value that is not a list gives an empty list. An object that is not a valid form still fails.
QList<WordFamilyForm> userWordFamilyFormDetailsFromJson(const json::Value &value);
json::Array userWordFamilyFormDetailsToJson(const QList<WordFamilyForm> &forms);

} // namespace velmo
