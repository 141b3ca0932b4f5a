#pragma once

// The parts of a word's explanation that a learner can report a problem with, in the order the
// feedback sheet offers them. The feedback request sends their wire texts; they are never read.

#include "core/json/json_reader.h"

#include <QList>
#include <QString>

namespace velmo {

enum class VocabularyFeedbackType {
    pronunciation,
    phonetic,
    meaning,
    context,
    wordForms,
    commonUsages,
    wordRoots,
    learningTips,
    other,
};

inline const json::EnumCodec<VocabularyFeedbackType> &vocabularyFeedbackTypeCodec()
{
    using Type = VocabularyFeedbackType;
    static const json::EnumCodec<Type> codec("VocabularyFeedbackType",
                                             {
                                                 {Type::pronunciation, "pronunciation", "pronunciation"},
                                                 {Type::phonetic, "phonetic", "phonetic"},
                                                 {Type::meaning, "meaning", "meaning"},
                                                 {Type::context, "context", "context"},
                                                 {Type::wordForms, "wordForms", "word_forms"},
                                                 {Type::commonUsages, "commonUsages", "common_usages"},
                                                 {Type::wordRoots, "wordRoots", "word_roots"},
                                                 {Type::learningTips, "learningTips", "learning_tips"},
                                                 {Type::other, "other", "other"},
                                             });
    return codec;
}

// "word_forms", "common_usages" and the like.
inline QString vocabularyFeedbackWireText(VocabularyFeedbackType type)
{
    return vocabularyFeedbackTypeCodec().encode(type);
}

// Every value, in order.
inline QList<VocabularyFeedbackType> vocabularyFeedbackTypes()
{
    QList<VocabularyFeedbackType> types;
    for (const auto &[type, wireText] : vocabularyFeedbackTypeCodec().names())
        types.append(type);
    return types;
}

} // namespace velmo
