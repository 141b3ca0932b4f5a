#pragma once

// The transcription state of a transcript, also the import state of a cloud-drive file.

#include "core/json/json_reader.h"

namespace velmo {

enum class TranscriptStatus { idle, running, succeeded, failed };

inline const json::EnumCodec<TranscriptStatus> &transcriptStatusCodec()
{
    static const json::EnumCodec<TranscriptStatus> codec(
        "TranscriptStatus", {
                                {TranscriptStatus::idle, "idle", "IDLE"},
                                {TranscriptStatus::running, "running", "RUNNING"},
                                {TranscriptStatus::succeeded, "succeeded", "SUCCEEDED"},
                                {TranscriptStatus::failed, "failed", "FAILED"},
                            });
    return codec;
}

} // namespace velmo
