#pragma once

// Turns the arguments of a player route into the one page the route shows: it loads the
// transcript or the episode, looks for a downloaded copy of the media, checks the network where
// the copy could stand in, resolves a playable address where the page needs one, and publishes
// the choice. One holder per opening of the route; renderPlayer runs once with all arguments.

#include "features/player/cubit/player_render_state.h"
#include "shared/cubit/cubit.h"
#include "shared/models/transcript/translation.h"

#include "core/async/lifetime_guard.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class ConnectivityMonitor;
class ContentSourceRepository;
class TranscriptRepository;
class VolatilePlaybackUrlResolver;

enum class OfflineMediaKind { audio, video };

// A completed download whose file still exists.
struct PlayerDownloadRecord
{
    OfflineMediaKind kind = OfflineMediaKind::audio;
    QString filePath;

    bool operator==(const PlayerDownloadRecord &) const = default;
};

size_t qHash(const PlayerDownloadRecord &record, size_t seed = 0) noexcept;

// What the page choice asks of the offline downloads.
class PlayerOfflineAccess
{
public:
    virtual ~PlayerOfflineAccess() = default;
    // The completed download of the transcript whose file still exists, or none.
    virtual QCoro::Task<std::optional<PlayerDownloadRecord>> localRecord(QString transcriptId) = 0;
    // The player address of that download's file, or none.
    virtual QCoro::Task<std::optional<QString>> resolveLocal(QString transcriptId) = 0;
    // The downloaded snapshot when the download is complete, else the server's transcript with
    // these parts. Throws TranscriptNotFoundException when the server has none.
    virtual QCoro::Task<std::optional<Transcript>> loadTranscript(QString transcriptId,
                                                                  QStringList parts) = 0;

    // Keeping the offline copy of a downloaded transcript in step with edits. Each answers
    // whether it changed the copy; without offline copies nothing is touched and each answers
    // false.
    // Whether the transcript is stored, or its download is running or complete.
    virtual QCoro::Task<bool> needsSubtitleSync(qint64 transcriptId);
    // Replaces the sentences `replacedIds` (and those of the new ones) by `sentences` and drops
    // the cached translations filed under `staleTranslationSentenceIds`.
    virtual QCoro::Task<bool> patchTranscriptSentences(QSet<qint64> replacedIds,
                                                       QList<Sentence> sentences,
                                                       qint64 transcriptId,
                                                       QSet<qint64> staleTranslationSentenceIds);
    virtual QCoro::Task<bool> patchTranscriptTranslations(QString targetLanguage,
                                                          qint64 transcriptId,
                                                          QList<TranslateSentence> sentences);
    virtual QCoro::Task<bool> reassignTranscriptSpeaker(qint64 speakerId,
                                                        std::optional<qint64> replacement,
                                                        qint64 transcriptId);
    virtual QCoro::Task<bool> updateTranscriptSpeakerNames(StringMap speakerNames,
                                                           qint64 transcriptId);
};

// While nothing can be downloaded: no download, and every transcript from the server.
class ServerOnlyPlayerOfflineAccess final : public PlayerOfflineAccess
{
public:
    // Must outlive this object.
    explicit ServerOnlyPlayerOfflineAccess(TranscriptRepository &transcripts)
        : m_transcripts(transcripts)
    {}
    QCoro::Task<std::optional<PlayerDownloadRecord>> localRecord(QString transcriptId) override;
    QCoro::Task<std::optional<QString>> resolveLocal(QString transcriptId) override;
    QCoro::Task<std::optional<Transcript>> loadTranscript(QString transcriptId,
                                                          QStringList parts) override;

private:
    TranscriptRepository &m_transcripts;
};

// The route's arguments as they came; `contentSourceId` and `contentEpisodeId` are read as
// decimal numbers (anything else counts as absent).
struct PlayerRenderRequest
{
    std::optional<QString> transcriptId;
    std::optional<QString> baiduNetdiskFsId;
    std::optional<QString> contentSourceId;
    std::optional<QString> contentEpisodeId;
    std::optional<QString> episodeId;
    std::optional<QString> filePath;
    std::optional<QString> link;
    std::optional<QString> linkTitle;
    bool preferLocal = false;
    std::optional<QString> youtubeUrl;
};

class PlayerRenderCubit : public Cubit<PlayerRenderState>
{
    Q_OBJECT

public:
    // The parts of a transcript a player needs, in this order.
    static QStringList transcriptParts();

    struct Network
    {
        // The application-wide "network unavailable" flag; none counts as not set.
        std::function<bool()> networkUnavailable;
        // None counts as connected.
        ConnectivityMonitor *monitor = nullptr;
    };

    // Every collaborator must outlive the holder. Without a resolver the shared one is used; a
    // local file source is reported to `touchImportSource` (not awaited) when given.
    PlayerRenderCubit(TranscriptRepository &transcripts, ContentSourceRepository &contentSources,
                      PlayerOfflineAccess &offline, Network network,
                      VolatilePlaybackUrlResolver *resolver = nullptr,
                      std::function<void(const QString &)> touchImportSource = {},
                      QObject *parent = nullptr);
    ~PlayerRenderCubit() override;

    // Publishes loading, then (in most cases) one page or error state.
    QCoro::Task<void> renderPlayer(PlayerRenderRequest request);
    // Asks the server again for a transcript that was not playable yet and decides again once it
    // is. Failures other than not-found are swallowed.
    QCoro::Task<void> refreshTranscriptStatus(QString transcriptId);

    // Whether a route argument is read as a decimal number.
    static std::optional<qint64> parseRouteId(const std::optional<QString> &text);
    // The page address of an episode whose platform plays on its own site.
    static std::optional<QString> platformPageLink(const ContentEpisode &episode);
    // The video page of a Bilibili id, with "?p=" and the page index when given.
    static QString bilibiliVideoPageUrl(const QString &bvId, std::optional<qint64> pageIndex);

private:
    bool publish(PlayerRenderState state);
    bool emitNonPlayableTranscriptState(const Transcript &transcript);
    QCoro::Task<std::optional<Transcript>> fetchTranscriptForPlayer(QString transcriptId);
    QCoro::Task<std::optional<QString>> offlineAudioUri(Transcript transcript, bool preferLocal);
    QCoro::Task<bool> hasNetwork();
    QCoro::Task<void> renderWithoutTranscript(PlayerRenderRequest request);
    QCoro::Task<void> renderTranscript(Transcript transcript, bool preferLocal);

    TranscriptRepository &m_transcripts;
    ContentSourceRepository &m_contentSources;
    PlayerOfflineAccess &m_offline;
    Network m_network;
    VolatilePlaybackUrlResolver *m_resolver;
    std::function<void(const QString &)> m_touchImportSource;
    LifetimeGuard m_lifetime{"The player page choice"};
};

} // namespace velmo
