#include "shared/models/transcript/content_block.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<TranscriptContentBlockKind> &transcriptContentBlockKindCodec()
{
    using Kind = TranscriptContentBlockKind;
    static const json::EnumCodec<Kind> codec(
        "TranscriptContentBlockKind", {
                                          {Kind::mainContent, "mainContent", "main_content"},
                                          {Kind::advertisement, "advertisement", "advertisement"},
                                          {Kind::nonContent, "nonContent", "non_content"},
                                          {Kind::uncertain, "uncertain", "uncertain"},
                                      });
    return codec;
}

const json::EnumCodec<TranscriptContentBlockGenerationStatus> &
transcriptContentBlockGenerationStatusCodec()
{
    using Status = TranscriptContentBlockGenerationStatus;
    static const json::EnumCodec<Status> codec("TranscriptContentBlockGenerationStatus",
                                               {
                                                   {Status::processing, "processing", "processing"},
                                                   {Status::done, "done", "done"},
                                               });
    return codec;
}

TranscriptContentBlock TranscriptContentBlock::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptContentBlock");
    TranscriptContentBlock block;
    block.id = in.required<qint64>("id");
    block.transcriptId = in.required<qint64>("transcriptId");
    block.beginTime = in.required<double>("beginTime");
    block.endTime = in.required<double>("endTime");
    block.beginSentenceId = in.required<qint64>("beginSentenceId");
    block.endSentenceId = in.required<qint64>("endSentenceId");
    block.kind = in.required("kind", transcriptContentBlockKindCodec());
    block.title = in.optional<QString>("title");
    block.hidden = in.valueOr<bool>("hidden", false);
    return block;
}

json::Object TranscriptContentBlock::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("transcriptId", transcriptId)
        .set("beginTime", beginTime)
        .set("endTime", endTime)
        .set("beginSentenceId", beginSentenceId)
        .set("endSentenceId", endSentenceId)
        .set("kind", kind, transcriptContentBlockKindCodec())
        .set("title", title)
        .set("hidden", hidden);
    return out.take();
}

QString TranscriptContentBlock::toString() const
{
    return RecordText("TranscriptContentBlock")
        .field("id", id)
        .field("transcriptId", transcriptId)
        .field("beginTime", beginTime)
        .field("endTime", endTime)
        .field("beginSentenceId", beginSentenceId)
        .field("endSentenceId", endSentenceId)
        .field("kind", kind, transcriptContentBlockKindCodec())
        .field("title", title)
        .field("hidden", hidden)
        .take();
}

TranscriptContentBlocksResponse TranscriptContentBlocksResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptContentBlocksResponse");
    TranscriptContentBlocksResponse response;
    response.blocks = in.required<QList<TranscriptContentBlock>>("blocks");
    response.status = in.optional("status", transcriptContentBlockGenerationStatusCodec());
    return response;
}

json::Object TranscriptContentBlocksResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("blocks", blocks).set("status", status, transcriptContentBlockGenerationStatusCodec());
    return out.take();
}

QString TranscriptContentBlocksResponse::toString() const
{
    return RecordText("TranscriptContentBlocksResponse")
        .field("blocks", blocks)
        .field("status", status, transcriptContentBlockGenerationStatusCodec())
        .take();
}

VELMO_RECORD_HASH(TranscriptContentBlock)
VELMO_RECORD_HASH(TranscriptContentBlocksResponse)

} // namespace velmo
