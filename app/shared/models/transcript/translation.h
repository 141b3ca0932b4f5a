#pragma once

// The translation of a transcript into one language, and of single sentences. A sentence's
// translation is filed under the sentence's `sentenceId`.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace velmo {

struct TranslateSentence
{
    qint64 id = 0;
    qint64 sentenceId = 0;
    QString original;
    QString translated;
    std::optional<QString> targetLanguage;
    bool userEdited = false;
    std::optional<QString> audioUrl;
    std::optional<qint64> audioDuration;

    bool operator==(const TranslateSentence &) const = default;
    static TranslateSentence fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranslateSentence &record, size_t seed = 0) noexcept;

struct Translate
{
    // The status of a translation assembled on this device from sentences it already has.
    static QString cachedStatus() { return QStringLiteral("CACHED"); }

    qint64 id = 0;
    QString status;
    qint64 transcriptId = 0;
    std::optional<QString> targetLanguage;
    std::optional<QList<TranslateSentence>> sentences;
    std::optional<QString> fullAudioUrl;
    std::optional<qint64> fullAudioDuration;

    // Id 0, status "CACHED", the given sentences and nothing else.
    static Translate assembled(qint64 transcriptId,
                               const std::optional<QList<TranslateSentence>> &sentences);

    bool operator==(const Translate &) const = default;
    static Translate fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Translate &record, size_t seed = 0) noexcept;

// Translations by `sentenceId`; of two with the same id the first in the list wins.
QHash<qint64, TranslateSentence>
translationsBySentenceId(const QList<TranslateSentence> &sentences);

} // namespace velmo
