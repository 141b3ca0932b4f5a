#include "shared/repository/book_repository.h"

#include "core/async/time_limit.h"
#include "core/services/network_information_connectivity.h"
#include "shared/repository/repository_parse.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace book_repository_detail {

QString deadlineText()
{
    return QStringLiteral("Word boundary request deadline");
}

// The overview of an answer with the data object it was read from, which becomes the stored copy.
struct OverviewAnswer
{
    BookOverview overview;
    json::Object raw;

    bool operator==(const OverviewAnswer &) const = default;
};

OverviewAnswer readOverviewAnswer(const json::Value &data)
{
    json::Object raw = json::FromJson<json::Object>::read(data, "data");
    return OverviewAnswer{BookRepository::overviewFromData(data), std::move(raw)};
}

std::optional<BookOverview> readStoredOverview(const json::Object &stored)
{
    try {
        return BookRepository::overviewFromData(json::Value(stored));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<void> removeCopy(WebArticleOverviewStorage *copies, QString userId, qint64 transcriptId)
{
    try {
        co_await copies->remove(std::move(userId), transcriptId);
    } catch (const std::exception &) {
        // The store logs its own failures; a copy that stays is read and checked again next time.
    }
}

QCoro::Task<bool> askNetwork(BookRepository::NetworkTest test)
{
    try {
        co_return co_await test();
    } catch (const std::exception &) {
        co_return true;
    }
}

QString downloadUrlOf(const json::Value &data)
{
    return json::ObjectReader(data, "data").required<QString>("url");
}

bool hasLocalPosition(const BookProgressUpdate &update)
{
    return update.chapterHref && update.chapterIndex && update.blockKey && update.blockIndex &&
           update.bookProgress;
}

BookProgress localPosition(const BookProgressUpdate &update)
{
    BookProgress progress;
    progress.transcriptId = update.transcriptId;
    progress.bookLocalChapterHref = update.chapterHref;
    progress.bookLocalChapterIndex = update.chapterIndex;
    progress.bookLocalBlockKey = update.blockKey;
    progress.bookLocalBlockIndex = update.blockIndex;
    progress.bookLocalPageIndex = update.pageIndex;
    progress.bookLocalScrollOffset = update.scrollOffset;
    progress.bookProgress = update.bookProgress;
    return progress;
}

qint64 transcriptIdOf(const json::Value &data)
{
    return json::ObjectReader(data, "data").required<qint64>("transcriptId");
}

} // namespace book_repository_detail

using namespace book_repository_detail;

BookRepository::BookRepository(ApiClient &client, WebArticleOverviewStorage *offlineCopies,
                               std::optional<QString> offlineUserId, NetworkTest hasNetwork,
                               QString prefix)
    : Repository(std::move(prefix), client)
    , m_offlineCopies(offlineCopies)
    , m_offlineUserId(std::move(offlineUserId))
    , m_hasNetwork(hasNetwork ? std::move(hasNetwork) : NetworkTest(&defaultHasNetwork))
{}

BookOverview BookRepository::overviewFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "BookOverview");
    BookOverview overview;
    overview.transcript = in.required<Transcript>("transcript");
    overview.chapters = in.optional<QList<BookChapter>>("chapters").value_or(QList<BookChapter>());
    overview.book = in.optional<TranscriptBook>("book");
    overview.progress = in.optional<BookProgress>("progress");
    return overview;
}

QCoro::Task<BookOverview> BookRepository::fetchOverview(qint64 transcriptId,
                                                        std::optional<QString> offlineUserId,
                                                        bool preferOffline) const
{
    ApiClient &api = client();
    WebArticleOverviewStorage *copies = m_offlineCopies;
    std::optional<QString> userId = offlineUserId ? offlineUserId : m_offlineUserId;
    if (!copies)
        userId.reset();
    const NetworkTest hasNetwork = m_hasNetwork;
    const QString requestPath = path(u"/") + QString::number(transcriptId);

    std::optional<BookOverview> copy;
    if (userId) {
        if (std::optional<json::Object> stored = co_await copies->read(*userId, transcriptId)) {
            copy = readStoredOverview(*stored);
            if (!copy)
                co_await removeCopy(copies, *userId, transcriptId);
        }
        if (copy && (preferOffline || !co_await askNetwork(hasNetwork)))
            co_return *copy;
    }

    const ApiParse<OverviewAnswer> parse = &readOverviewAnswer;
    std::optional<ApiResult<OverviewAnswer>> result;
    if (copy) {
        const CancelToken token;
        GetOptions options;
        options.cancelToken = token;
        std::optional<ApiResult<OverviewAnswer>> answer =
            co_await withTimeLimit(api.clock(), kOverviewDeadline,
                                   api.get<OverviewAnswer>(requestPath, parse, std::move(options)));
        if (answer) {
            result = std::move(*answer);
        } else {
            token.cancel(QStringLiteral("Cached article overview deadline"));
            result = ApiResult<OverviewAnswer>(ApiFailure{QStringLiteral("Book overview timed out"),
                                                          ApiFailureReason::networkUnreachable,
                                                          std::nullopt, std::nullopt});
        }
    } else {
        result = co_await api.get<OverviewAnswer>(requestPath, parse);
    }

    if (userId) {
        if (const ApiFailure *failure = result->failureValue()) {
            if (failure->reason == ApiFailureReason::networkUnreachable && copy)
                co_return *copy;
            if (failure->reason == ApiFailureReason::unauthorized ||
                failure->reason == ApiFailureReason::serverRejected)
                co_await removeCopy(copies, *userId, transcriptId);
        } else {
            co_await copies->save(*userId, transcriptId, result->data().raw);
        }
    }
    co_return dataOrThrowMessage(*result, QStringLiteral("Failed to fetch book")).overview;
}

json::Object BookRepository::progressBody(const BookProgressUpdate &update)
{
    json::ObjectWriter body;
    const bool sentencePosition = update.outlineId && update.sentenceIndex;
    if (sentencePosition)
        body.set("outlineId", *update.outlineId).set("sentenceIndex", *update.sentenceIndex);
    const bool localPosition = hasLocalPosition(update);
    if (localPosition) {
        body.set("chapterHref", *update.chapterHref)
            .set("chapterIndex", *update.chapterIndex)
            .set("blockKey", *update.blockKey)
            .set("blockIndex", *update.blockIndex)
            .setIfPresent("pageIndex", update.pageIndex)
            .setIfPresent("scrollOffset", update.scrollOffset)
            .set("bookProgress", *update.bookProgress);
    }
    if (!sentencePosition && !localPosition && !update.chapterHref && !update.outlineId &&
        update.pageIndex && update.bookProgress)
        body.set("pageIndex", *update.pageIndex).set("bookProgress", *update.bookProgress);
    if (update.readTimeSeconds > 0)
        body.set("readTimeSeconds", update.readTimeSeconds);
    return body.take();
}

QCoro::Task<void> BookRepository::saveProgress(BookProgressUpdate update) const
{
    ApiClient &api = client();
    WebArticleOverviewStorage *copies = m_offlineCopies;
    const std::optional<QString> userId = m_offlineUserId;
    PostOptions options;
    options.data = repository_parse::jsonBody(progressBody(update));
    const ApiResult<json::Value> result = co_await api.post<json::Value>(
        path(u"/") + QString::number(update.transcriptId) + QStringLiteral("/progress"),
        repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result, QStringLiteral("Failed to save progress"));
    if (copies && userId && hasLocalPosition(update))
        co_await copies->updateProgress(*userId, update.transcriptId,
                                        localPosition(update).toJson());
}

QCoro::Task<QList<BookVoice>> BookRepository::listVoices(QString language) const
{
    GetOptions options;
    options.queryParameters = json::Object{{"language", json::toValue(language)}};
    const ApiResult<QList<BookVoice>> result = co_await client().get<QList<BookVoice>>(
        path(u"/voices"), parse::list<BookVoice>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to list voices"));
}

QCoro::Task<void> BookRepository::updateLanguage(qint64 transcriptId, QString language) const
{
    WebArticleOverviewStorage *copies = m_offlineCopies;
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"language", json::toValue(language)}});
    const ApiResult<json::Object> result = co_await client().patch<json::Object>(
        path(u"/") + QString::number(transcriptId) + QStringLiteral("/language"),
        parse::rawObject(), std::move(options));
    dataOrThrowMessage(result, QStringLiteral("Failed to update book language"));
    if (copies)
        co_await copies->updateLanguage(transcriptId, language);
}

QCoro::Task<QString> BookRepository::fetchArticleDownloadUrl(qint64 transcriptId) const
{
    const ApiResult<QString> result = co_await client().get<QString>(
        QStringLiteral("/transcript/web-article/") + QString::number(transcriptId) +
            QStringLiteral("/download"),
        &downloadUrlOf);
    co_return result.dataOrThrow();
}

QCoro::Task<BookWordBoundariesResponse>
BookRepository::resolveWordBoundaries(QList<BookWordBoundaryBlockText> blocks,
                                      QString language) const
{
    json::Array blockList;
    blockList.reserve(static_cast<size_t>(blocks.size()));
    for (const BookWordBoundaryBlockText &block : blocks)
        blockList.emplace_back(
            json::Object{{"id", json::toValue(block.id)}, {"text", json::toValue(block.text)}});
    const CancelToken ownToken;
    // Whatever ends the call, a request still running is aborted.
    const CancelOnExit aborted{ownToken};
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"language", json::toValue(language)}, {"blocks", std::move(blockList)}});
    options.receiveTimeout = kWordBoundaryDeadline;
    options.cancelToken = ownToken;
    ApiClient &api = client();
    const std::optional<ApiResult<BookWordBoundariesResponse>> answer = co_await withTimeLimit(
        api.clock(), kWordBoundaryDeadline,
        api.post<BookWordBoundariesResponse>(path(u"/word-boundaries"),
                                             parse::record<BookWordBoundariesResponse>(),
                                             std::move(options)));
    if (!answer)
        throw TimeoutError(book_repository_detail::deadlineText(), kWordBoundaryDeadline);
    co_return dataOrThrowMessage(*answer);
}

QCoro::Task<bool> BookRepository::hasNetworkVia(ConnectivityMonitor &monitor)
{
    try {
        co_return ConnectivityMonitor::isConnected(co_await monitor.checkConnectivity());
    } catch (const std::exception &) {
        co_return true;
    }
}

QCoro::Task<bool> BookRepository::defaultHasNetwork()
{
    // One monitor for the whole program, kept with the application object.
    static QPointer<NetworkInformationConnectivity> monitor;
    if (!monitor)
        monitor = new NetworkInformationConnectivity(QCoreApplication::instance());
    co_return co_await hasNetworkVia(*monitor);
}

// --- LocalBookRepository ---

json::Object LocalBookRepository::createBody(const Book &book)
{
    // The re-link body, then the collection the new book goes into.
    json::Object body = relinkBody(book);
    if (book.collectionId)
        body["collectionId"] = json::toValue(*book.collectionId);
    return body;
}

json::Object LocalBookRepository::createPdfBody(const Pdf &pdf)
{
    json::ObjectWriter body;
    body.set("bookKey", pdf.bookKey)
        .set("title", pdf.title)
        .set("language", pdf.language)
        .set("fileDeviceKey", pdf.fileDeviceKey)
        .setIfPresent("fileStorageKey", pdf.fileStorageKey)
        .setIfPresent("coverUrl", pdf.coverUrl)
        .setIfPresent("collectionId", pdf.collectionId);
    return body.take();
}

json::Object LocalBookRepository::relinkBody(const Book &book)
{
    json::ObjectWriter body;
    body.set("bookKey", book.bookKey)
        .set("title", book.title)
        .set("language", book.language)
        .set("epubDeviceKey", book.epubDeviceKey)
        .setIfPresent("epubStorageKey", book.epubStorageKey)
        .setIfPresent("author", book.author)
        .setIfPresent("publisher", book.publisher)
        .setIfPresent("isbn", book.isbn)
        .setIfPresent("coverUrl", book.coverUrl);
    return body.take();
}

json::Object LocalBookRepository::relinkPdfBody(const Pdf &pdf)
{
    json::ObjectWriter body;
    body.set("bookKey", pdf.bookKey)
        .set("title", pdf.title)
        .set("language", pdf.language)
        .set("fileDeviceKey", pdf.fileDeviceKey)
        .setIfPresent("fileStorageKey", pdf.fileStorageKey)
        .setIfPresent("author", pdf.author)
        .setIfPresent("coverUrl", pdf.coverUrl);
    return body.take();
}

QCoro::Task<qint64> LocalBookRepository::create(Book book) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(createBody(book));
    const ApiResult<qint64> result =
        co_await client().post<qint64>(path(), &transcriptIdOf, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to register local book"));
}

QCoro::Task<qint64> LocalBookRepository::createPdf(Pdf pdf) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(createPdfBody(pdf));
    const ApiResult<qint64> result = co_await client().post<qint64>(
        QStringLiteral("/transcript/local-pdf"), &transcriptIdOf, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to register local PDF"));
}

QCoro::Task<qint64> LocalBookRepository::relink(qint64 transcriptId, Book book) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(relinkBody(book));
    const ApiResult<qint64> result = co_await client().patch<qint64>(
        path(u"/") + QString::number(transcriptId), &transcriptIdOf, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to relink local book"));
}

QCoro::Task<qint64> LocalBookRepository::relinkPdf(qint64 transcriptId, Pdf pdf) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(relinkPdfBody(pdf));
    const ApiResult<qint64> result = co_await client().patch<qint64>(
        QStringLiteral("/transcript/local-pdf/") + QString::number(transcriptId), &transcriptIdOf,
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to relink local PDF"));
}

} // namespace velmo
