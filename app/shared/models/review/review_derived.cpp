// Values the review records derive from their fields: the normal form of a scope and its tests,
// a mastered word-book item, the set-up of a free review session.

#include "core/utils/white_space.h"
#include "shared/models/review/review.h"
#include "shared/models/review/review_profile.h"
#include "shared/models/review/review_scope.h"

#include <algorithm>

namespace velmo {

namespace {

template<typename T>
QList<T> sortedUnique(QList<T> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

QString primaryLanguageSubtag(const QString &code)
{
    const QString lowered = trimWhiteSpace(code).toLower();
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        if (lowered.at(i) == QLatin1Char('-') || lowered.at(i) == QLatin1Char('_'))
            return lowered.left(i);
    }
    return lowered;
}

QStringList normalizedLanguages(const QStringList &languages)
{
    QStringList codes;
    codes.reserve(languages.size());
    for (const QString &language : languages) {
        QString code = primaryLanguageSubtag(language);
        if (!code.isEmpty())
            codes.append(std::move(code));
    }
    return sortedUnique(std::move(codes));
}

// CEFR levels in capitals, every other level (word-list levels such as "hsk3") in small letters.
QStringList normalizedLevels(const QStringList &levels)
{
    static const QStringList kCefrLevels = {
        QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
        QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("C2"),
    };
    QStringList mapped;
    mapped.reserve(levels.size());
    for (const QString &level : levels) {
        const QString upper = level.toUpper();
        mapped.append(kCefrLevels.contains(upper) ? upper : level.toLower());
    }
    return sortedUnique(std::move(mapped));
}

QStringList normalizedExamTags(const QStringList &tags)
{
    QStringList mapped;
    mapped.reserve(tags.size());
    for (const QString &tag : tags)
        mapped.append(tag.toLower());
    return sortedUnique(std::move(mapped));
}

// By value name: phrase, sentence, word.
QList<ReviewItemType> normalizedItemTypes(QList<ReviewItemType> types)
{
    const auto rank = [](ReviewItemType type) {
        switch (type) {
        case ReviewItemType::phrase:
            return 0;
        case ReviewItemType::sentence:
            return 1;
        case ReviewItemType::word:
            return 2;
        }
        return 3;
    };
    std::sort(types.begin(), types.end(),
              [&](ReviewItemType a, ReviewItemType b) { return rank(a) < rank(b); });
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

} // namespace

bool ReviewItem::isMasteredWord() const
{
    return sourceType == ReviewSourceType::wordBookAdd && itemType != ReviewItemType::sentence &&
           status == ReviewItemStatus::archived;
}

ReviewScope ReviewScope::selection(const ReviewScope &fields)
{
    ReviewScope scope;
    scope.languages = normalizedLanguages(fields.languages);
    scope.tagIds = sortedUnique(fields.tagIds);
    scope.itemTypes = normalizedItemTypes(fields.itemTypes);
    const qsizetype tagConditions =
        scope.tagIds.size() + (fields.untagged == ReviewUntagged::include ? 1 : 0);
    scope.tagMatch = tagConditions >= 2 ? fields.tagMatch : ReviewTagMatch::any;
    scope.excludedTagIds = sortedUnique(fields.excludedTagIds);
    scope.untagged = fields.untagged;
    scope.levels = normalizedLevels(fields.levels);
    scope.excludedLevels = normalizedLevels(fields.excludedLevels);
    scope.examTags = normalizedExamTags(fields.examTags);
    scope.examTagMatch = scope.examTags.size() >= 2 ? fields.examTagMatch : ReviewTagMatch::any;
    scope.excludedExamTags = normalizedExamTags(fields.excludedExamTags);
    return scope;
}

bool ReviewScope::isAll() const
{
    return languages.isEmpty() && tagIds.isEmpty() && itemTypes.isEmpty() &&
           excludedTagIds.isEmpty() && !untagged.has_value() && levels.isEmpty() &&
           excludedLevels.isEmpty() && examTags.isEmpty() && excludedExamTags.isEmpty();
}

bool ReviewScope::hasTagConditions() const
{
    return !tagIds.isEmpty() || !excludedTagIds.isEmpty() || untagged.has_value();
}

ReviewFreeConfig ReviewFreeConfig::following(qint64 count, std::optional<UserWordStatus> status)
{
    ReviewFreeConfig config;
    config.count = std::clamp(count, kMinCount, kMaxCount);
    if (!status) {
        config.kinds = {ReviewFreeKind::newCards, ReviewFreeKind::learning,
                        ReviewFreeKind::familiar, ReviewFreeKind::mastered};
    } else if (*status == UserWordStatus::mastered) {
        config.kinds = {ReviewFreeKind::mastered};
    } else {
        config.kinds = {ReviewFreeKind::newCards, ReviewFreeKind::learning,
                        ReviewFreeKind::familiar};
    }
    return config;
}

} // namespace velmo
