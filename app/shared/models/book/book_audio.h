#pragma once

// A server voice that can read a book aloud.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct BookVoice
{
    QString voiceId;
    QString gender;
    QString label;
    // The display name in Chinese.
    QString labelZh;
    QString language;
    // The server's mark of a preferred voice.
    bool isPreferred = false;
    // Address of a sample recording.
    std::optional<QString> sampleAudio;
    // Null when not sent; an empty list only when sent empty.
    std::optional<QStringList> traits;

    bool operator==(const BookVoice &) const = default;
    static BookVoice fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookVoice &record, size_t seed = 0) noexcept;

} // namespace velmo
