#include "shared/services/crash_reporting/before_send_filter.h"

#include "core/logging/redaction.h"
#include "core/logging/url_redaction.h"
#include "shared/services/crash_reporting/baidu_netdisk_failure_event.h"
#include "shared/services/crash_reporting/crash_event_reduction.h"
#include "shared/services/crash_reporting/media_relink_album_failure_event.h"
#include "shared/services/crash_reporting/web_article_failure_event.h"

#include <QStringList>

namespace velmo {

namespace {

// The texts and code locations by which the harmless errors are known. The messages are those
// of the failures themselves; the files and functions are where the Qt widgets and our UI kit
// raise them.

// Drop rule for a state error (a BadStateException): Qt's messages for a widget painted outside
// its paint pass or before it has a surface to paint on, the harmless layout errors of a widget
// tree.
const QStringList kHarmlessLayoutStateErrors = {
    QStringLiteral("QWidget::repaint: Recursive repaint detected"),
    QStringLiteral("QPainter::begin: Paint device returned engine == 0"),
};

// Where text selections live: the UI kit's selection area that spans several texts
// (core/widgets/selection_gesture_area.cpp) and the selection of Qt's text widgets.
const QStringList kTextSelectionFiles = {
    QStringLiteral("selection_gesture_area.cpp"),
    QStringLiteral("qwidgettextcontrol.cpp"),
};
// The selection's container delegate in those files, which walks the selectable texts.
const QStringList kSelectionContainerFunctions = {
    QStringLiteral("SelectionContainerDelegate"),
    QStringLiteral("QWidgetTextControl"),
};
// Where a paragraph is laid out: Qt's text layout.
const QStringList kParagraphFiles = {
    QStringLiteral("qtextlayout.cpp"),
    QStringLiteral("qtextengine.cpp"),
};
// Disposing an animation controller: Qt's animations being destroyed, also the property
// animations screens own.
const QStringList kAnimationDisposeFunctions = {
    QStringLiteral("QAbstractAnimation::~QAbstractAnimation"),
    QStringLiteral("QVariantAnimation::~QVariantAnimation"),
    QStringLiteral("QPropertyAnimation::~QPropertyAnimation"),
};
// Where the file cache keeps its stored index (shared/services/file_cache.cpp) and the names a
// message about it carries.
const QString kFileCacheFile = QStringLiteral("file_cache.cpp");
const QStringList kFileCacheNames = {
    QStringLiteral("FileCacheManager"),
    QStringLiteral("file_cache"),
};
// A stored text that ends early: the message of a truncated JSON text, and our JSON reader's.
const QStringList kTruncatedInputTexts = {
    QStringLiteral("Unexpected end of input"),
    QStringLiteral("incomplete JSON"),
};
// The hosts of the web-font service.
const QStringList kWebFontHosts = {
    QStringLiteral("fonts.gstatic.com"),
    QStringLiteral("fonts.googleapis.com"),
};
// The failure texts of our own network layer.
const QStringList kNetworkFailureTexts = {
    QStringLiteral("网络连接失败"),
    QStringLiteral("连接超时"),
    QStringLiteral("网络请求失败"),
    QStringLiteral("证书错误"),
};
const QString kNullCheckText = QStringLiteral("Null check operator used on a null value");
// The media adapters' text for a call on a player after its disposal.
const QString kDisposedPlayerText = QStringLiteral("[Player] has been disposed");
// A method call on a channel whose plugin has no handler, and the in-app web view's plugin.
const QString kNoImplementationText = QStringLiteral("No implementation found for method");
const QString kInAppWebViewPlugin = QStringLiteral("inapp_webview");
// The desktop sign-in flow's text for a browser redirect that arrives after its session ended.
const QString kLateSignInRedirectText =
    QStringLiteral("OAuth redirect received for a sign-in session that has already ended");
// A failed TLS handshake as our exceptions and Qt's network replies name it, a connection
// closed in the middle of one, and the media converter's read of a stream.
const QStringList kHandshakeTexts = {
    QStringLiteral("TlsHandshakeException"),
    QStringLiteral("SslHandshakeFailedError"),
    QStringLiteral("Connection terminated during handshake"),
    QStringLiteral("ffurl_read"),
};
// The YouTube client's exception when YouTube refuses the video for good.
const QString kYoutubeFatalFailure = QStringLiteral("YoutubeFatalFailureException");
// Range errors: the standard library's type and the bounds check's text.
const QStringList kRangeErrorTexts = {
    QStringLiteral("out_of_range"),
    QStringLiteral("Invalid value: Not in inclusive range"),
};

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

QString bareFileName(const QString &fileName)
{
    return reducedCodePath(fileName).value_or(QString());
}

bool fileIn(const QString &fileName, const QStringList &files)
{
    return files.contains(bareFileName(fileName), Qt::CaseInsensitive);
}

bool isFeatureReportDecision(const CrashEvent &event, std::optional<CrashEvent> &replacement)
{
    using Sanitizer = std::optional<CrashEvent> (*)(const CrashEvent &);
    for (const Sanitizer sanitize :
         {&sanitizeBaiduNetdiskFailureEvent, &sanitizeWebArticleFailureEvent,
          &sanitizeMediaRelinkAlbumFailureEvent}) {
        if (auto reduced = sanitize(event)) {
            replacement = std::move(reduced);
            return true;
        }
    }
    return false;
}

// Rule 3: drops decided by the thrown object alone.
bool isHarmlessThrown(const CrashThrown &thrown)
{
    switch (thrown.kind) {
    case CrashThrownKind::objectStorageCancelled:
    case CrashThrownKind::socketError:
    case CrashThrownKind::tlsHandshakeError:
        return true;
    case CrashThrownKind::httpError: {
        switch (thrown.httpCategory.value_or(HttpFailureCategory::unknown)) {
        case HttpFailureCategory::cancel:
        case HttpFailureCategory::connectionTimeout:
        case HttpFailureCategory::sendTimeout:
        case HttpFailureCategory::receiveTimeout:
        case HttpFailureCategory::connectionError:
        case HttpFailureCategory::badCertificate:
            return true;
        case HttpFailureCategory::badResponse:
            break;
        case HttpFailureCategory::unknown:
            if (thrown.innerSocketError)
                return true;
            break;
        }
        return thrown.responseStatus && *thrown.responseStatus >= 400;
    }
    case CrashThrownKind::platformError:
        return thrown.code == QLatin1String("already_active") ||
               thrown.code == QLatin1String("multiple_request");
    case CrashThrownKind::stateError:
        return containsAny(thrown.message, kHarmlessLayoutStateErrors);
    case CrashThrownKind::apiError:
    case CrashThrownKind::other:
        return false;
    }
    return false;
}

// Rule 4: drops decided by the message text, the frames and the thrown object together.
bool isHarmlessMessage(const CrashEvent &event, const QString &text,
                       const QString &contentDeliveryHost)
{
    const auto frameIn = [&](const QStringList &files, const QStringList &functions) {
        return hasCrashFrame(event, [&](const QString &fileName, const QString &function) {
            return (files.isEmpty() || fileIn(fileName, files)) &&
                   (functions.isEmpty() || containsAny(function, functions));
        });
    };

    if (text.contains(QLatin1String("Concurrent modification during iteration")) &&
        frameIn(kTextSelectionFiles, kSelectionContainerFunctions))
        return true;
    if (text.contains(kNullCheckText) && frameIn({}, kAnimationDisposeFunctions))
        return true;
    if (text.contains(QLatin1String("Failed to load font")) && containsAny(text, kWebFontHosts))
        return true;
    if (containsAny(text, kNetworkFailureTexts))
        return true;
    if (text.contains(kDisposedPlayerText))
        return true;
    if (text.contains(kNoImplementationText) && text.contains(kInAppWebViewPlugin))
        return true;
    if (text.contains(kLateSignInRedirectText))
        return true;
    if ((text.contains(kNullCheckText) || containsAny(text, kRangeErrorTexts)) &&
        frameIn(kTextSelectionFiles + kParagraphFiles, {}))
        return true;
    if (event.thrown && event.thrown->kind == CrashThrownKind::platformError &&
        event.thrown->code == QLatin1String("SESSION_NOT_FOUND"))
        return true;
    if (containsAny(text, kTruncatedInputTexts) &&
        (frameIn({kFileCacheFile}, {}) || containsAny(text, kFileCacheNames)))
        return true;
    if (containsAny(text, kHandshakeTexts))
        return true;
    if (text.contains(kYoutubeFatalFailure) && text.contains(QLatin1String("YouTube")))
        return true;
    if (text.contains(QLatin1String("Failed to open")) &&
        (text.contains(QLatin1String("/words/tts_")) ||
         (!contentDeliveryHost.isEmpty() &&
          text.contains(contentDeliveryHost + QStringLiteral("/words/")))))
        return true;
    return false;
}

// "a=1&b&c=3" -> "a=&b&c=": the names stay, the values go.
QString queryNamesOnly(const QString &query)
{
    QStringList pairs = query.split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals >= 0)
            pair.truncate(equals + 1);
    }
    return pairs.join(QLatin1Char('&'));
}

QString scrubbedUrl(const QString &url)
{
    QString text = redactUrlUserInfo(url);
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    if (question < 0)
        return text;
    qsizetype end = text.indexOf(QLatin1Char('#'), question);
    if (end < 0)
        end = text.size();
    return text.left(question + 1) + queryNamesOnly(text.mid(question + 1, end - question - 1)) +
           text.mid(end);
}

CrashRequest scrubbedRequest(CrashRequest request)
{
    static const QStringList kRemovedHeaders = {
        QStringLiteral("cookie"), QStringLiteral("authorization"), QStringLiteral("set-cookie")};
    StringMap headers;
    for (const auto &[name, value] : request.headers) {
        if (kRemovedHeaders.contains(name.trimmed(), Qt::CaseInsensitive))
            continue;
        headers.insert(name, isSensitiveName(name) ? redactedValue() : value);
    }
    request.headers = std::move(headers);
    request.cookies.reset();
    if (request.queryString)
        request.queryString = queryNamesOnly(*request.queryString);
    if (request.url)
        request.url = scrubbedUrl(*request.url);
    if (request.data && request.data->is_object())
        request.data = json::Value(maskedSensitiveMembers(request.data->get_object()));
    return request;
}

} // namespace

QString crashMessageText(const CrashEvent &event)
{
    if (event.thrown)
        return event.thrown->toString();
    if (event.message && event.message->formatted)
        return *event.message->formatted;
    QStringList parts;
    for (const CrashException &exception : event.exceptions)
        parts.append(exception.type + QLatin1Char(' ') + exception.value);
    return parts.join(QLatin1Char(' '));
}

bool hasCrashFrame(
    const CrashEvent &event,
    const std::function<bool(const QString &fileName, const QString &function)> &test)
{
    for (const CrashException &exception : event.exceptions) {
        if (!exception.stackTrace)
            continue;
        for (const CrashStackFrame &frame : exception.stackTrace->frames) {
            if (test(frame.fileName.value_or(QString()), frame.function.value_or(QString())))
                return true;
        }
    }
    return false;
}

std::optional<CrashEvent> beforeSend(CrashEvent event, bool enabled,
                                     const QString &contentDeliveryHost)
{
    if (!enabled)
        return std::nullopt;
    std::optional<CrashEvent> replacement;
    if (isFeatureReportDecision(event, replacement))
        return replacement;
    if (event.thrown && isHarmlessThrown(*event.thrown))
        return std::nullopt;
    if (isHarmlessMessage(event, crashMessageText(event), contentDeliveryHost))
        return std::nullopt;
    return event;
}

CrashEvent scrubbedForSending(CrashEvent event)
{
    if (event.request)
        event.request = scrubbedRequest(std::move(*event.request));
    event.tags = maskedSensitiveEntries(event.tags);
    event.contexts = maskedSensitiveMembers(std::move(event.contexts));
    event.extra = maskedSensitiveMembers(std::move(event.extra));
    for (CrashBreadcrumb &breadcrumb : event.breadcrumbs)
        breadcrumb.data = maskedSensitiveMembers(std::move(breadcrumb.data));
    return event;
}

} // namespace velmo
