#pragma once

// The stored overviews of imported web articles, one per user and transcript, under
// "web_article_overview:" + user id + ":" + transcript id, so the article reader opens at once
// and offline. Only an overview that belongs to that user and transcript and is a web article is
// ever stored, handed out or changed. Reads and the bulk operations never report a failure.

#include "core/json/json.h"
#include "shared/storage/preferences_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class WebArticleOverviewStorage
{
public:
    static constexpr char kKeyPrefix[] = "web_article_overview:";

    explicit WebArticleOverviewStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    static QString keyOf(const QString &userId, qint64 transcriptId);
    // `transcript.id` is the transcript id as a number, `transcript.userId` the user id, and
    // `book.source` "web_article".
    static bool isOwnedWebArticle(const json::Object &overview, const QString &userId,
                                  qint64 transcriptId);

    // Nothing when absent, undecodable or not that user's web article of that transcript.
    QCoro::Task<std::optional<json::Object>> read(QString userId, qint64 transcriptId);
    // Writes nothing for an overview that fails the ownership test.
    QCoro::Task<void> save(QString userId, qint64 transcriptId, json::Object overview);
    // Throws PreferencesError.
    QCoro::Task<void> remove(QString userId, qint64 transcriptId);
    // Every user's overview of the transcript.
    QCoro::Task<void> removeTranscript(qint64 transcriptId);
    // Replaces `progress` of a stored overview; nothing when none is stored.
    QCoro::Task<void> updateProgress(QString userId, qint64 transcriptId, json::Object progress);
    // Sets `transcript.languageHints` to [language] and `book.language` in every stored overview
    // of the transcript.
    QCoro::Task<void> updateLanguage(qint64 transcriptId, QString language);

private:
    QStringList keysOfTranscript(qint64 transcriptId) const;

    PreferencesStore &m_preferences;
};

} // namespace velmo
