// Subtitle export: SRT and TXT texts, safe file names, the errors, and the save through a
// scripted dialog.

#include "core/api_client/api_exceptions.h"
#include "core/services/subtitle_export_service.h"
#include "core/utils/unprintable_text.h"
#include "fake_ffmpeg.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velmo::subtitle_export_test {
namespace {

class ScriptedDialog : public SubtitleSaveDialog
{
public:
    std::optional<QString> answer;
    QString fileName;
    QCoro::Task<std::optional<QString>> pickSavePath(QString, QString name, QString) override
    {
        fileName = name;
        const std::optional<QString> picked = answer;
        co_return picked;
    }
};

Sentence sentence(qint64 id, double begin, double end, const QString &text,
                  std::optional<qint64> speaker = std::nullopt)
{
    Sentence s;
    s.sentenceId = id;
    s.beginTime = begin;
    s.endTime = end;
    s.text = text;
    s.speakerId = speaker;
    return s;
}

TranslateSentence translation(qint64 id, const QString &text)
{
    TranslateSentence t;
    t.sentenceId = id;
    t.translated = text;
    return t;
}

TEST(SubtitleExport, TimesNamesAndStripping)
{
    EXPECT_EQ(SubtitleExportService::formatSrtTime(0), u"00:00:00,000"_s);
    EXPECT_EQ(SubtitleExportService::formatSrtTime(3'723'456.7), u"01:02:03,456"_s);
    EXPECT_EQ(SubtitleExportService::formatSrtTime(360'000'000), u"100:00:00,000"_s);

    const QString chinese = QString(40, QChar(0x4E2D));
    const struct
    {
        QString title;
        QString expected;
    } names[] = {
        {u"a/b:c"_s, u"a b c"_s},
        {u"\U0001F600\U0001F389"_s, u"transcript"_s},
        {u"  x__ *y?  "_s, u"x y"_s},
        {chinese, QString(26, QChar(0x4E2D))},
    };
    for (const auto &row : names)
        EXPECT_EQ(SubtitleExportService::sanitizeFileName(row.title), row.expected);
    EXPECT_EQ(stripEmojiAndUnprintable(u"a\u0001\tb\u200D\u2605c\uFE0F\U0001F600d\U0001FA00"_s),
              u"a\tbcd\U0001FA00"_s);
}

TEST(SubtitleExport, SrtAndTxtBlocks)
{
    SubtitleExportRequest request;
    request.includeSpeaker = true;
    request.includeTranslation = true;
    request.sentences = {sentence(1, 0, 1500, u"  Hello  "_s, 2),
                         sentence(2, 1500, 3000, u"World"_s, 7)};
    request.speakerNames = QHash<QString, QString>{{u"7"_s, u"Ann"_s}};
    request.translations =
        QList<TranslateSentence>{translation(1, u" 你好 "_s), translation(2, QString())};
    EXPECT_EQ(SubtitleExportService::buildSrt(request),
              u"1\n00:00:00,000 --> 00:00:01,500\n[Speaker 2] Hello\n[Speaker 2]  你好 \n\n"
              u"2\n00:00:01,500 --> 00:00:03,000\n[Ann] World\n\n"_s);
    request.includeOriginal = false;
    request.includeSpeaker = false;
    EXPECT_EQ(
        SubtitleExportService::buildSrt(request),
        u"1\n00:00:00,000 --> 00:00:01,500\n 你好 \n\n2\n00:00:01,500 --> 00:00:03,000\n\n"_s);
    EXPECT_EQ(SubtitleExportService::buildTxt(request), u" 你好 \n\n\n"_s);
}

TEST(SubtitleExport, ErrorsCancelAndUtf8WithoutByteOrderMark)
{
    ScriptedDialog dialog;
    const SubtitleExportService service(dialog);
    SubtitleExportRequest request;
    request.transcriptTitle = u"My: talk"_s;
    const auto message = [&] {
        try {
            testing::awaitTask(service.exportSubtitle(request));
        } catch (const PlainException &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(message(), u"没有可导出的字幕内容"_s);
    request.sentences = {sentence(1, 0, 1000, u"中文"_s)};
    request.includeOriginal = false;
    EXPECT_EQ(message(), u"请至少勾选「包含原文」或「包含翻译」"_s);
    request.format = SubtitleExportFormat::pdf;
    try {
        testing::awaitTask(service.exportSubtitle(request));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(),
                     "documentBytes is required when format is SubtitleExportFormat.pdf");
    }

    request.format = SubtitleExportFormat::txt;
    request.includeOriginal = true;
    EXPECT_FALSE(testing::awaitTask(service.exportSubtitle(request)));
    EXPECT_EQ(dialog.fileName, u"My talk.txt"_s);

    QTemporaryDir dir;
    dialog.answer = dir.filePath(u"out.txt"_s);
    testing::writeFile(*dialog.answer, "old content that is longer");
    EXPECT_TRUE(testing::awaitTask(service.exportSubtitle(request)));
    QFile written(*dialog.answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << written.errorString().toStdString();
    EXPECT_EQ(written.readAll(), u"中文\n\n"_s.toUtf8());
}

} // namespace
} // namespace velmo::subtitle_export_test
