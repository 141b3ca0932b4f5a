#include "core/services/subtitle_export_service.h"

#include "core/api_client/api_exceptions.h"
#include "core/utils/unprintable_text.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSubtitleExport, "SubtitleExportService")

using namespace Qt::StringLiterals;

namespace velmo {

namespace subtitle_export_detail {

QString speakerPrefix(const SubtitleExportRequest &request, const Sentence &sentence)
{
    if (!request.includeSpeaker || !sentence.speakerId)
        return {};
    const QString id = QString::number(*sentence.speakerId);
    QString name = u"Speaker "_s + id;
    if (request.speakerNames) {
        const auto found = request.speakerNames->constFind(id);
        if (found != request.speakerNames->constEnd())
            name = *found;
    }
    return u"["_s + name + u"] "_s;
}

std::optional<QString> translationOf(const SubtitleExportRequest &request, const Sentence &sentence)
{
    if (!request.includeTranslation || !request.translations)
        return std::nullopt;
    for (const TranslateSentence &translation : *request.translations) {
        if (translation.sentenceId == sentence.sentenceId)
            return translation.translated.isEmpty() ? std::nullopt
                                                    : std::optional(translation.translated);
    }
    return std::nullopt;
}

void appendBody(QString &out, const SubtitleExportRequest &request, const Sentence &sentence)
{
    const QString prefix = speakerPrefix(request, sentence);
    if (request.includeOriginal)
        out += prefix + sentence.text.trimmed() + u"\n"_s;
    if (const std::optional<QString> translated = translationOf(request, sentence))
        out += prefix + *translated + u"\n"_s;
    out += u"\n"_s;
}

QString formatName(SubtitleExportFormat format)
{
    return u"SubtitleExportFormat."_s + subtitleExportExtension(format);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlainException(file.errorString());
}

// Checks the request and gives the bytes to write.
QByteArray exportContent(const SubtitleExportRequest &request);

QString downloadsFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        qCWarning(lcSubtitleExport).noquote()
            << QStringLiteral("获取桌面端下载目录失败: ") + u"no Downloads folder"_s;
    return downloads;
}

} // namespace subtitle_export_detail

using namespace subtitle_export_detail;

QString subtitleExportExtension(SubtitleExportFormat format)
{
    switch (format) {
    case SubtitleExportFormat::srt:
        return u"srt"_s;
    case SubtitleExportFormat::txt:
        return u"txt"_s;
    case SubtitleExportFormat::pdf:
        return u"pdf"_s;
    case SubtitleExportFormat::docx:
        return u"docx"_s;
    }
    return u"srt"_s;
}

QByteArray subtitle_export_detail::exportContent(const SubtitleExportRequest &request)
{
    if (request.sentences.isEmpty())
        throw PlainException(QStringLiteral("没有可导出的字幕内容"));
    const bool document =
        request.format == SubtitleExportFormat::pdf || request.format == SubtitleExportFormat::docx;
    if (document && !request.documentBytes)
        throw std::invalid_argument(
            QString(u"documentBytes is required when format is "_s + formatName(request.format))
                .toStdString());
    if (!document && !request.includeOriginal && !request.includeTranslation)
        throw PlainException(QStringLiteral("请至少勾选「包含原文」或「包含翻译」"));
    if (document)
        return *request.documentBytes;
    if (request.format == SubtitleExportFormat::srt)
        return SubtitleExportService::buildSrt(request).toUtf8();
    return SubtitleExportService::buildTxt(request).toUtf8();
}

SubtitleExportService::SubtitleExportService(SubtitleSaveDialog &dialog)
    : m_dialog(dialog)
{}

QString SubtitleExportService::formatSrtTime(double ms)
{
    const qint64 total = static_cast<qint64>(std::floor(ms));
    const qint64 hours = total / 3'600'000;
    const qint64 minutes = total / 60'000 % 60;
    const qint64 seconds = total / 1000 % 60;
    const qint64 millis = total % 1000;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

QString SubtitleExportService::buildSrt(const SubtitleExportRequest &request)
{
    QString out;
    int number = 1;
    for (const Sentence &sentence : request.sentences) {
        out += QString::number(number++) + u"\n"_s;
        out += formatSrtTime(sentence.beginTime) + u" --> "_s + formatSrtTime(sentence.endTime) +
               u"\n"_s;
        appendBody(out, request, sentence);
    }
    return out;
}

QString SubtitleExportService::buildTxt(const SubtitleExportRequest &request)
{
    QString out;
    for (const Sentence &sentence : request.sentences)
        appendBody(out, request, sentence);
    return out;
}

QString SubtitleExportService::sanitizeFileName(const QString &title)
{
    static const QRegularExpression reserved(uR"([/\\:*?"<>|])"_s);
    static const QRegularExpression runs(uR"([\s_]+)"_s);
    QString name = stripEmojiAndUnprintable(title);
    name.replace(reserved, u"_"_s);
    name.replace(runs, u" "_s);
    name = name.trimmed();
    if (name.isEmpty())
        return u"transcript"_s;
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= 80)
        return name;
    QString cut = QString::fromUtf8(utf8.left(80));
    while (cut.endsWith(QChar(QChar::ReplacementCharacter)))
        cut.chop(1);
    return cut.trimmed();
}

QCoro::Task<bool> SubtitleExportService::exportSubtitle(SubtitleExportRequest request) const
{
    const QByteArray bytes = exportContent(request);
    const QString fileName = sanitizeFileName(request.transcriptTitle) + u"."_s +
                             subtitleExportExtension(request.format);
    const QString downloads = downloadsFolder();
    const std::optional<QString> path =
        co_await m_dialog.pickSavePath(request.dialogTitle, fileName, downloads);
    if (!path)
        co_return false;
    writeFile(*path, bytes);
    co_return true;
}

} // namespace velmo
