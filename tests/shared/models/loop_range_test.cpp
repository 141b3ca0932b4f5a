#include "model_test_support.h"

#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/data_format_exception.h"
#include "shared/models/transcript/fullscreen_subtitle_position.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/models/transcript/transcription_range.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

TEST(LoopSnapshot, DefaultsAndRoundTrip)
{
    const TranscriptLoopSnapshot snapshot =
        readJson<TranscriptLoopSnapshot>(R"({"playLoopMode":"abLoop"})");
    TranscriptLoopSnapshot built;
    built.playLoopMode = QStringLiteral("abLoop");
    EXPECT_EQ(snapshot, built);
    EXPECT_EQ(snapshot.basePlayLoopMode, QStringLiteral("none"));
    EXPECT_EQ(snapshot.toJson().size(), 17u);

    const TranscriptLoopSnapshot numbers = readJson<TranscriptLoopSnapshot>(
        R"({"playLoopMode":"someFutureMode","basePlayLoopMode":null,"currentSentenceIndex":4.7,"abLoopBeginTimeMs":1500,"isSegmentMode":true})");
    EXPECT_EQ(numbers.currentSentenceIndex, 4);
    EXPECT_EQ(numbers.abLoopBeginTimeMs, 1500.0);
    EXPECT_TRUE(numbers.toJson().at("abLoopBeginTimeMs").is_double());
    EXPECT_EQ(TranscriptLoopSnapshot::fromJson(json::Value(numbers.toJson())), numbers);
    EXPECT_TRUE(numbers.toString().startsWith(QStringLiteral(
        "TranscriptLoopSnapshot(playLoopMode: someFutureMode, basePlayLoopMode: none, currentSentenceIndex: 4, ")));
}

TEST(TranscriptionRange, FitsToTheMediaDuration)
{
    const struct
    {
        qint64 start;
        qint64 end;
        qint64 total;
        std::optional<qint64> fittedEnd;
    } cases[] = {
        {0, 5000, 4500, 4500},
        {0, 5500, 4500, 4500},
        {0, 5501, 4500, std::nullopt},
        {1000, 4000, 4500, 4000},
        {4500, 4600, 4500, std::nullopt},
        {-1, 4000, 4500, std::nullopt},
        {2000, 2000, 4500, std::nullopt},
        {3000, 2000, 4500, std::nullopt},
        {0, 1, 0, std::nullopt},
        {0, 500, -10, std::nullopt},
        {4499, 5499, 4500, 4500},
    };
    for (const auto &entry : cases) {
        const TranscriptionRange range{entry.start, entry.end};
        SCOPED_TRACE(range.toString().toStdString() + " in " + std::to_string(entry.total));
        if (entry.fittedEnd) {
            EXPECT_EQ(range.fitToMediaDuration(entry.total),
                      (TranscriptionRange{entry.start, *entry.fittedEnd}));
        } else {
            try {
                (void)range.fitToMediaDuration(entry.total);
                ADD_FAILURE() << "the range was fitted";
            } catch (const DataFormatException &error) {
                EXPECT_EQ(error.message(), QStringLiteral("Invalid transcription range"));
            }
        }
    }
}

TEST(TranscriptionRange, JsonAndFullSelection)
{
    const TranscriptionRange range =
        readJson<TranscriptionRange>(R"({"startMs":0.9,"endMs":90000})");
    EXPECT_EQ(range, (TranscriptionRange{0, 90000}));
    EXPECT_EQ(writtenText(range), QByteArray(R"({"startMs":0,"endMs":90000})"));
    EXPECT_TRUE((TranscriptionRangeSelection{{0, 90000}, 90000}.isFullRange()));
    EXPECT_FALSE((TranscriptionRangeSelection{{0, 89999}, 90000}.isFullRange()));
    EXPECT_FALSE((TranscriptionRangeSelection{{1, 90000}, 90000}.isFullRange()));
}

TEST(FullscreenSubtitlePosition, ReadsNumbersAndWritesThreeKeys)
{
    const auto position =
        readJson<FullscreenSubtitlePosition>(R"({"x":-1,"y":1.0,"pendingSync":null})");
    EXPECT_EQ(position, (FullscreenSubtitlePosition{-1.0, 1.0, false}));
    EXPECT_EQ(position.alignment(), QPointF(-1.0, 1.0));
    EXPECT_EQ(writtenText(position), QByteArray(R"({"x":-1.0,"y":1.0,"pendingSync":false})"));
    // Not clamped when read.
    EXPECT_EQ(readJson<FullscreenSubtitlePosition>(R"({"x":3,"y":-2.5})").x, 3.0);

    FullscreenSubtitlePosition synced =
        readJson<FullscreenSubtitlePosition>(R"({"x":0.25,"y":0.5,"pendingSync":true})");
    synced.pendingSync = false;
    EXPECT_EQ(synced, (FullscreenSubtitlePosition{0.25, 0.5, false}));
}

TEST(CloudDriveImport, ReadsFileMetaAndThumbnail)
{
    const char *text =
        R"({"meta":{"category":1,"filename":"lecture.mp4","fs_id":8589934593,"duration":12.9,"size":1048576,)"
        R"("thumbs":{"url3":"https://thumbs.example.com/3.jpg"}},"downloadLink":"https://d.example.com/file"})";
    const BaiduNetdiskImportResponse response = readJson<BaiduNetdiskImportResponse>(text);
    EXPECT_EQ(response.meta.fsId, 8589934593);
    EXPECT_EQ(response.meta.duration, 12);
    EXPECT_TRUE(response.meta.isVideo());
    EXPECT_EQ(
        writtenText(response),
        QByteArray(
            R"({"meta":{"category":1,"filename":"lecture.mp4","fs_id":8589934593,"duration":12,"size":1048576,)"
            R"("thumbs":{"url3":"https://thumbs.example.com/3.jpg"}},"downloadLink":"https://d.example.com/file"})"));
    EXPECT_EQ(BaiduNetdiskImportResponse::fromJson(json::Value(response.toJson())), response);
    EXPECT_TRUE(response.meta.toString().contains(QStringLiteral("fsId: 8589934593")));

    const auto audio = readJson<BaiduNetdiskFileMeta>(
        R"({"category":2,"filename":"a.mp3","fs_id":1,"duration":3,"size":4,"thumbs":{}})");
    EXPECT_FALSE(audio.isVideo());
    EXPECT_EQ(audio.thumbs, BaiduNetdiskFileThumb{});
    EXPECT_FALSE(
        readJson<BaiduNetdiskFileMeta>(
            R"({"category":0,"filename":"a","fs_id":1,"duration":3,"size":4,"thumbs":null})")
            .thumbs);
}

TEST(LoopRangeAndPosition, BadInputs)
{
    expectEachFails({
        {"empty snapshot", reading<TranscriptLoopSnapshot>("{}"), Failure::type,
         "\"playLoopMode\""},
        {"counter as text",
         reading<TranscriptLoopSnapshot>(R"({"playLoopMode":"full","fullLoopPlayedCount":"2"})"),
         Failure::type},
        {"segment mode as number",
         reading<TranscriptLoopSnapshot>(R"({"playLoopMode":"segment","isSegmentMode":1})"),
         Failure::type},
        {"range without end", reading<TranscriptionRange>(R"({"startMs":0})"), Failure::type},
        {"position without y", reading<FullscreenSubtitlePosition>(R"({"x":0})"), Failure::type},
        {"position x as text", reading<FullscreenSubtitlePosition>(R"({"x":"0","y":0})"),
         Failure::type},
        {"pendingSync as text",
         reading<FullscreenSubtitlePosition>(R"({"x":0,"y":0,"pendingSync":"no"})"), Failure::type},
        {"import without downloadLink",
         reading<BaiduNetdiskImportResponse>(
             R"({"meta":{"category":1,"filename":"a","fs_id":1,"duration":3,"size":4}})"),
         Failure::type},
        {"meta without size",
         reading<BaiduNetdiskFileMeta>(R"({"category":1,"filename":"a","fs_id":1,"duration":3})"),
         Failure::type},
        {"file id under its field name",
         reading<BaiduNetdiskFileMeta>(
             R"({"category":1,"filename":"a","fsId":1,"duration":3,"size":4})"),
         Failure::type, "\"fs_id\""},
        {"thumbs as text",
         reading<BaiduNetdiskFileMeta>(
             R"({"category":1,"filename":"a","fs_id":1,"duration":3,"size":4,"thumbs":"t"})"),
         Failure::type},
    });
}
