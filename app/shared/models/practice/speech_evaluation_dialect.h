#pragma once

// The English dictionary dialect the learner chose for speech evaluations. The learning
// configuration keeps the choice by value name ("unspecified", "enUs", "enBr"); the evaluator is
// sent the dialect code, and only for English.

#include "core/json/json_reader.h"

#include <QString>

#include <optional>

namespace velmo {

enum class SpeechEvaluationDialect { unspecified, enUs, enBr };

// By value name, in declaration order.
inline const json::EnumCodec<SpeechEvaluationDialect> &speechEvaluationDialectCodec()
{
    using Dialect = SpeechEvaluationDialect;
    static const json::EnumCodec<Dialect> codec("SpeechEvaluationDialect",
                                                {
                                                    {Dialect::unspecified, "unspecified", "unspecified"},
                                                    {Dialect::enUs, "enUs", "enUs"},
                                                    {Dialect::enBr, "enBr", "enBr"},
                                                });
    return codec;
}

// "en_us", "en_br"; none for `unspecified`.
inline std::optional<QString> speechEvaluationDialectCode(SpeechEvaluationDialect dialect)
{
    switch (dialect) {
    case SpeechEvaluationDialect::enUs: return QStringLiteral("en_us");
    case SpeechEvaluationDialect::enBr: return QStringLiteral("en_br");
    case SpeechEvaluationDialect::unspecified: break;
    }
    return std::nullopt;
}

} // namespace velmo
