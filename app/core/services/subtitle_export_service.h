#pragma once

// Writes a transcript's sentences to a file the user picks: SubRip (SRT) or plain text (TXT)
// built here, or PDF and DOCX bytes rendered elsewhere. The save dialog stands behind
// SubtitleSaveDialog (the program's is modal to the main window); it opens in the Downloads
// folder with a file name made safe from the transcript's title.

#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/translation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

enum class SubtitleExportFormat { srt, txt, pdf, docx };

// "srt", "txt", "pdf", "docx".
QString subtitleExportExtension(SubtitleExportFormat format);

class SubtitleSaveDialog
{
public:
    virtual ~SubtitleSaveDialog() = default;
    // The chosen path, or none when the user cancelled. `initialFolder` may be empty.
    virtual QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString fileName,
                                                             QString initialFolder) = 0;
};

struct SubtitleExportRequest
{
    QString dialogTitle;
    QString transcriptTitle;
    SubtitleExportFormat format = SubtitleExportFormat::srt;
    bool includeOriginal = true;
    bool includeSpeaker = false;
    bool includeTranslation = false;
    QList<Sentence> sentences;
    // Speaker id in decimal to display name.
    std::optional<QHash<QString, QString>> speakerNames;
    std::optional<QList<TranslateSentence>> translations;
    // Required for PDF and DOCX.
    std::optional<QByteArray> documentBytes;
};

class SubtitleExportService
{
public:
    explicit SubtitleExportService(SubtitleSaveDialog &dialog);

    // True when a file was written, false when the dialog was cancelled. Throws PlainException
    // for no sentences or nothing to include, std::invalid_argument for a document format
    // without its bytes; dialog and write failures pass on.
    QCoro::Task<bool> exportSubtitle(SubtitleExportRequest request) const;

    static QString sanitizeFileName(const QString &title);
    static QString buildSrt(const SubtitleExportRequest &request);
    static QString buildTxt(const SubtitleExportRequest &request);
    // HH:MM:SS,mmm of the time rounded down to whole milliseconds.
    static QString formatSrtTime(double ms);

private:
    SubtitleSaveDialog &m_dialog;
};

} // namespace velmo
