#pragma once

// Which of the user's review items a queue draws from: languages, personal tags, item types,
// word levels and exam tags, each list empty for no condition. Equality compares the lists in
// order; `normalized` gives the one form in which scopes that select the same items compare
// equal, and the form the server echoes back.

#include "shared/models/review/review.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

enum class ReviewTagMatch { any, all };
const json::EnumCodec<ReviewTagMatch> &reviewTagMatchCodec();

enum class ReviewUntagged { include, exclude };
const json::EnumCodec<ReviewUntagged> &reviewUntaggedCodec();

struct ReviewScope
{
    QStringList languages;
    QList<qint64> tagIds;
    QList<ReviewItemType> itemTypes;
    ReviewTagMatch tagMatch = ReviewTagMatch::any;
    QList<qint64> excludedTagIds;
    // Null sets no condition on items without a personal tag.
    std::optional<ReviewUntagged> untagged;
    QStringList levels;
    QStringList excludedLevels;
    QStringList examTags;
    ReviewTagMatch examTagMatch = ReviewTagMatch::any;
    QStringList excludedExamTags;

    // The scope in normal form made from the given fields (a set of tag ids goes in as its
    // values()). Languages trimmed, lower-cased and cut to their primary subtag, empty ones
    // dropped; CEFR levels upper-cased and other levels lower-cased; exam tags lower-cased; every
    // list without duplicates and sorted. A match rule is kept only where it chooses between two or
    // more conditions, otherwise it is `any`.
    static ReviewScope selection(const ReviewScope &fields);
    ReviewScope normalized() const { return selection(*this); }

    // No condition at all; the match rules do not count.
    bool isAll() const;
    // A condition on personal tags: included or excluded tag ids, or a rule for untagged items.
    bool hasTagConditions() const;

    bool operator==(const ReviewScope &) const = default;
    static ReviewScope fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewScope &record, size_t seed = 0) noexcept;

struct ReviewScopeTag
{
    qint64 id = 0;
    QString name;

    bool operator==(const ReviewScopeTag &) const = default;
    static ReviewScopeTag fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewScopeTag &record, size_t seed = 0) noexcept;

// What the server offers for building a scope.
struct ReviewScopeOptions
{
    QStringList languages;
    QList<ReviewScopeTag> tags;

    bool operator==(const ReviewScopeOptions &) const = default;
    static ReviewScopeOptions fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewScopeOptions &record, size_t seed = 0) noexcept;

} // namespace velmo
