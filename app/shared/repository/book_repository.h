#pragma once

// The server's services for books under the prefix "/book": the overview of a book transcript
// with its chapters and reading position, saving the position, the read-aloud voices, the book's
// language and the download address of a web article's file. For web articles it keeps the
// overview on the device (WebArticleOverviewStorage) under the signed-in user and opens that copy
// when the network is missing or does not answer within 3 s.

#include "core/api_client/repository_frame.h"
#include "core/services/connectivity_monitor.h"
#include "shared/models/book.h"
#include "shared/models/book/book_audio.h"
#include "shared/models/book/book_overview.h"
#include "shared/models/book/book_word_boundaries.h"
#include "shared/storage/web_article_overview_storage.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// One block's text, under the id its boundaries come back with.
struct BookWordBoundaryBlockText
{
    QString id;
    QString text;
};

// The reading position saveProgress sends; groups of fields that are not all given are left out.
struct BookProgressUpdate
{
    qint64 transcriptId = 0;
    std::optional<qint64> outlineId{};
    std::optional<qint64> sentenceIndex{};
    std::optional<QString> chapterHref{};
    std::optional<qint64> chapterIndex{};
    std::optional<QString> blockKey{};
    std::optional<qint64> blockIndex{};
    std::optional<qint64> pageIndex{};
    std::optional<double> scrollOffset{};
    // The fraction of the book read.
    std::optional<double> bookProgress{};
    qint64 readTimeSeconds = 0;
};

class BookRepository : public Repository
{
public:
    // Whether the device has a network connection.
    using NetworkTest = std::function<QCoro::Task<bool>()>;

    // The whole word-boundary call, and its request's receive time-out.
    static constexpr std::chrono::milliseconds kWordBoundaryDeadline{3000};
    // How long an overview request may take while a stored copy can stand in for it.
    static constexpr std::chrono::milliseconds kOverviewDeadline{3000};

    // Without `offlineCopies` no copy is ever read or written. An empty `hasNetwork` asks the
    // system (defaultHasNetwork).
    explicit BookRepository(ApiClient &client, WebArticleOverviewStorage *offlineCopies = nullptr,
                            std::optional<QString> offlineUserId = std::nullopt,
                            NetworkTest hasNetwork = {}, QString prefix = QStringLiteral("/book"));

    const std::optional<QString> &offlineUserId() const { return m_offlineUserId; }

    // GET <prefix>/<id>. With a user id for offline copies (the argument, else the
    // repository's), a readable stored copy is returned without a request when `preferOffline`
    // or when there is no network, and when the server does not answer within 3 s (the request
    // is then cancelled) or cannot be reached. A success replaces the copy, a rejection (401,
    // 403, another 4xx) deletes it, a server error keeps it. Throws PlainException with the
    // failure's message or "Failed to fetch book".
    QCoro::Task<BookOverview> fetchOverview(qint64 transcriptId,
                                            std::optional<QString> offlineUserId = std::nullopt,
                                            bool preferOffline = false) const;

    // POST <prefix>/<transcriptId>/progress with the groups of the position that are complete
    // (see progressBody). Once the server accepted a local-reader position it is written into the
    // stored copy. Throws PlainException with the message or "Failed to save progress".
    QCoro::Task<void> saveProgress(BookProgressUpdate update) const;
    // The request body of saveProgress: the sentence position, the local reader's position,
    // the page position (only without the other two, a chapter or an outline), then the
    // reading time when it is above 0.
    static json::Object progressBody(const BookProgressUpdate &update);

    // GET <prefix>/voices?language=... Throws PlainException with the message or "Failed to
    // list voices".
    QCoro::Task<QList<BookVoice>> listVoices(QString language) const;

    // PATCH <prefix>/<id>/language with `language`; the stored copies of the transcript follow
    // once the server accepted. Throws PlainException with the message or "Failed to update
    // book language".
    QCoro::Task<void> updateLanguage(qint64 transcriptId, QString language) const;

    // GET /transcript/web-article/<id>/download: the member `url`. Throws ApiException.
    QCoro::Task<QString> fetchArticleDownloadUrl(qint64 transcriptId) const;

    // POST <prefix>/word-boundaries with `language` and `blocks` (`id`, `text`). The call never
    // takes longer than 3 s: at the deadline the request is aborted and the call throws
    // TimeoutError "Word boundary request deadline". A failure throws PlainException with its
    // message.
    QCoro::Task<BookWordBoundariesResponse>
    resolveWordBoundaries(QList<BookWordBoundaryBlockText> blocks, QString language) const;

    // Asks one connectivity monitor over the system's network information, made on first use
    // and kept: false only when it reports the device disconnected; true without a backend or on
    // any error.
    static QCoro::Task<bool> defaultHasNetwork();
    // True unless the monitor's kinds hold `none`; true when asking fails.
    static QCoro::Task<bool> hasNetworkVia(ConnectivityMonitor &monitor);

    // The overview in the answer's `data`: `transcript` required, `chapters` absent or null as
    // an empty list, `book` and `progress` optional.
    static BookOverview overviewFromData(const json::Value &data);

private:
    WebArticleOverviewStorage *m_offlineCopies;
    std::optional<QString> m_offlineUserId;
    NetworkTest m_hasNetwork;
};

// The server's registration of books and PDFs kept on this device, under
// "/transcript/local-book". Every operation gives the book transcript's id (`transcriptId` of
// the answer) and throws PlainException with the failure's message or its own text.
class LocalBookRepository : public Repository
{
public:
    struct Book
    {
        QString bookKey{};
        QString title{};
        QString language{};
        // The EPUB's copy on this device.
        QString epubDeviceKey{};
        std::optional<QString> epubStorageKey{};
        std::optional<QString> author{};
        std::optional<QString> publisher{};
        std::optional<QString> isbn{};
        std::optional<QString> coverUrl{};
        // Only for create.
        std::optional<qint64> collectionId{};
    };

    struct Pdf
    {
        QString bookKey{};
        QString title{};
        QString language{};
        // The PDF's copy on this device.
        QString fileDeviceKey{};
        std::optional<QString> fileStorageKey{};
        // Only for relinkPdf.
        std::optional<QString> author{};
        std::optional<QString> coverUrl{};
        // Only for createPdf.
        std::optional<qint64> collectionId{};
    };

    explicit LocalBookRepository(ApiClient &client)
        : Repository(QStringLiteral("/transcript/local-book"), client)
    {}

    // POST /transcript/local-book. "Failed to register local book".
    QCoro::Task<qint64> create(Book book) const;
    // POST /transcript/local-pdf. "Failed to register local PDF".
    QCoro::Task<qint64> createPdf(Pdf pdf) const;
    // PATCH /transcript/local-book/<transcriptId>. "Failed to relink local book".
    QCoro::Task<qint64> relink(qint64 transcriptId, Book book) const;
    // PATCH /transcript/local-pdf/<transcriptId>. "Failed to relink local PDF".
    QCoro::Task<qint64> relinkPdf(qint64 transcriptId, Pdf pdf) const;

    static json::Object createBody(const Book &book);
    static json::Object createPdfBody(const Pdf &pdf);
    static json::Object relinkBody(const Book &book);
    static json::Object relinkPdfBody(const Pdf &pdf);
};

} // namespace velmo
