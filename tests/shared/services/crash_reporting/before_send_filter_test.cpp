// The before-send filter as one table: the switch, the feature reports, the thrown object's
// rules and the message rules, in their order.

#include "core/api_client/api_exceptions.h"
#include "core/api_client/api_result.h"
#include "core/api_client/http_types.h"
#include "core/api_client/socket_exceptions.h"
#include "core/json/json.h"
#include "core/platform/platform_exception.h"
#include "shared/services/crash_reporting/baidu_netdisk_failure_event.h"
#include "shared/services/crash_reporting/before_send_filter.h"
#include "shared/services/crash_reporting/web_article_failure_event.h"

#include "crash_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmo;
using velmo::testing::eventThrowing;
using velmo::testing::messageEvent;
using velmo::testing::withFrame;

namespace {

const QString kContentHost = QStringLiteral("cdn.example.org");

HttpException httpFailure(TransportErrorKind kind, std::optional<int> status = std::nullopt,
                          QString causeKind = {}, QString causeText = {})
{
    TransportError error;
    error.kind = kind;
    error.method = "GET";
    error.url = QUrl(QStringLiteral("https://api.example.org/transcript"));
    error.statusCode = status;
    error.causeKind = std::move(causeKind);
    error.causeText = std::move(causeText);
    return HttpException(std::move(error));
}

CrashEvent featureReport(const char *message, CrashEvent event)
{
    event.message = CrashMessage{QString::fromLatin1(message), std::nullopt, {}};
    return event;
}

enum class Verdict { sent, dropped, replaced };

struct Case
{
    const char *label;
    CrashEvent event;
    Verdict verdict;
    bool enabled = true;
};

} // namespace

TEST(BeforeSendFilter, DecidesByTheSwitchTheFeatureReportsTheThrownObjectAndTheMessage)
{
    const CrashEvent reportable = eventThrowing(std::runtime_error("index went wrong"));
    const CrashEvent timedOut = eventThrowing(httpFailure(TransportErrorKind::connectionTimeout));

    const Case cases[] = {
        // Rule 1: nothing at all before consent.
        {"switch off, a reportable error", reportable, Verdict::dropped, false},
        {"switch off, a feature report", featureReport(kBaiduNetdiskFailureMessage, reportable),
         Verdict::dropped, false},
        {"switch on, the same error", reportable, Verdict::sent},

        // Rule 2: the reduced report is sent even where a later rule would drop the event.
        {"drive report of a timed-out request",
         featureReport(kBaiduNetdiskFailureMessage, timedOut), Verdict::replaced},
        {"web article report quoting 连接超时",
         featureReport(kWebArticleFailureMessage,
                       eventThrowing(ApiException(QStringLiteral("连接超时")))),
         Verdict::replaced},

        // Rule 3: the thrown object.
        {"object storage cancellation",
         [] {
             CrashEvent event;
             event.thrown = CrashThrown::objectStorageCancelled(QStringLiteral("cancelled"));
             return event;
         }(),
         Verdict::dropped},
        {"http cancel", eventThrowing(httpFailure(TransportErrorKind::cancel)), Verdict::dropped},
        {"http connection timeout", timedOut, Verdict::dropped},
        {"http send timeout", eventThrowing(httpFailure(TransportErrorKind::sendTimeout)),
         Verdict::dropped},
        {"http receive timeout", eventThrowing(httpFailure(TransportErrorKind::receiveTimeout)),
         Verdict::dropped},
        {"http connection error", eventThrowing(httpFailure(TransportErrorKind::connectionError)),
         Verdict::dropped},
        {"http bad certificate", eventThrowing(httpFailure(TransportErrorKind::badCertificate)),
         Verdict::dropped},
        {"http 404", eventThrowing(httpFailure(TransportErrorKind::badResponse, 404)),
         Verdict::dropped},
        {"http 500", eventThrowing(httpFailure(TransportErrorKind::badResponse, 500)),
         Verdict::dropped},
        {"http unknown from a closed socket",
         eventThrowing(httpFailure(TransportErrorKind::unknown, std::nullopt,
                                   QStringLiteral("RemoteHostClosedError"))),
         Verdict::dropped},
        {"http unknown from an unreadable upload file",
         eventThrowing(httpFailure(TransportErrorKind::unknown, std::nullopt,
                                   QStringLiteral("FileSystemException"),
                                   QStringLiteral("Cannot open file /tmp/a.mp3"))),
         Verdict::sent},
        {"parse error inside a 200 answer",
         eventThrowing(ApiException(
             api_text::unknownErrorWith(QStringLiteral("Invalid JSON: syntax error")))),
         Verdict::sent},
        {"type error reading a 200 answer",
         eventThrowing(json::TypeError("data: expected list, got object")), Verdict::sent},
        {"socket error", eventThrowing(SocketException(QStringLiteral("Connection reset"))),
         Verdict::dropped},
        {"tls handshake error",
         eventThrowing(TlsHandshakeException(QStringLiteral("unexpected message"))),
         Verdict::dropped},
        {"plugin already active",
         eventThrowing(PlatformException(QStringLiteral("already_active"), {})), Verdict::dropped},
        {"plugin multiple request",
         eventThrowing(PlatformException(QStringLiteral("multiple_request"), {})),
         Verdict::dropped},
        {"plugin with another code",
         eventThrowing(PlatformException(QStringLiteral("no_permission"), {})), Verdict::sent},
        {"state error of a recursive repaint",
         eventThrowing(
             BadStateException(QStringLiteral("QWidget::repaint: Recursive repaint detected"))),
         Verdict::dropped},
        {"state error of another kind",
         eventThrowing(BadStateException(QStringLiteral("Stream has already been listened to"))),
         Verdict::sent},

        // Rule 4: the message text, with frames where the rule asks for them.
        {"concurrent modification in the selection container",
         withFrame(messageEvent(QStringLiteral("Concurrent modification during iteration")),
                   QStringLiteral("C:\\src\\app\\core\\widgets\\selection_gesture_area.cpp"),
                   QStringLiteral("velmo::SelectionContainerDelegate::didChangeSelection")),
         Verdict::dropped},
        {"concurrent modification elsewhere",
         withFrame(messageEvent(QStringLiteral("Concurrent modification during iteration")),
                   QStringLiteral("review_cubit.cpp"), QStringLiteral("velmo::ReviewCubit::load")),
         Verdict::sent},
        {"null check while an animation is destroyed",
         withFrame(messageEvent(QStringLiteral("Null check operator used on a null value")),
                   QStringLiteral("qabstractanimation.cpp"),
                   QStringLiteral("QAbstractAnimation::~QAbstractAnimation()")),
         Verdict::dropped},
        {"font of the web-font host",
         messageEvent(QStringLiteral(
             "Failed to load font Noto Sans from https://fonts.gstatic.com/s/noto.ttf")),
         Verdict::dropped},
        {"font without the web-font host",
         messageEvent(QStringLiteral("Failed to load font Noto Sans")), Verdict::sent},
        {"连接超时 in a plain message", messageEvent(QStringLiteral("请求失败: 连接超时")),
         Verdict::dropped},
        {"连接超时 in an unrelated exception",
         eventThrowing(std::runtime_error("上传失败: 连接超时")), Verdict::dropped},
        {"网络连接失败 as an api exception",
         eventThrowing(ApiException(QStringLiteral("网络连接失败"))), Verdict::dropped},
        {"disposed player", messageEvent(QStringLiteral("[Player] has been disposed")),
         Verdict::dropped},
        {"missing web view method",
         messageEvent(QStringLiteral(
             "No implementation found for method loadUrl on channel inapp_webview/view_1")),
         Verdict::dropped},
        {"missing method of another plugin",
         messageEvent(
             QStringLiteral("No implementation found for method share on channel share_plus")),
         Verdict::sent},
        {"late sign-in redirect",
         messageEvent(QStringLiteral(
             "OAuth redirect received for a sign-in session that has already ended")),
         Verdict::dropped},
        {"range error in the text layout",
         withFrame(eventThrowing(std::out_of_range("QList index 7")),
                   QStringLiteral("/usr/src/qt6/qtbase/src/gui/text/qtextlayout.cpp"),
                   QStringLiteral("QTextLine::cursorToX")),
         Verdict::dropped},
        {"range error elsewhere", eventThrowing(std::out_of_range("QList index 7")), Verdict::sent},
        {"plugin session not found",
         eventThrowing(PlatformException(QStringLiteral("SESSION_NOT_FOUND"), {})),
         Verdict::dropped},
        {"truncated index of the file cache",
         withFrame(messageEvent(QStringLiteral("Invalid JSON: incomplete JSON")),
                   QStringLiteral("file_cache.cpp"),
                   QStringLiteral("velmo::FileCacheManager::loadIndex")),
         Verdict::dropped},
        {"truncated input naming the file cache",
         messageEvent(QStringLiteral("FileCacheManager: Unexpected end of input")),
         Verdict::dropped},
        {"truncated input elsewhere", messageEvent(QStringLiteral("Unexpected end of input")),
         Verdict::sent},
        {"handshake closed", messageEvent(QStringLiteral("Connection terminated during handshake")),
         Verdict::dropped},
        {"media converter read", messageEvent(QStringLiteral("ffurl_read returned -5")),
         Verdict::dropped},
        {"youtube refusal",
         messageEvent(QStringLiteral("YoutubeFatalFailureException: YouTube refused the video")),
         Verdict::dropped},
        {"word audio under the content host",
         messageEvent(QStringLiteral("Failed to open https://cdn.example.org/words/apple.mp3")),
         Verdict::dropped},
        {"generated word audio",
         messageEvent(QStringLiteral("Failed to open /tmp/words/tts_9.mp3")), Verdict::dropped},
        {"word audio of another host",
         messageEvent(QStringLiteral("Failed to open https://media.example.net/words/apple.mp3")),
         Verdict::sent},
        {"the thrown object's text wins over the message",
         [] {
             CrashEvent event = eventThrowing(std::runtime_error("decoder failed"));
             event.message = CrashMessage{QStringLiteral("连接超时"), std::nullopt, {}};
             return event;
         }(),
         Verdict::sent},
        {"exceptions without a thrown object or message",
         [] {
             CrashEvent event;
             event.exceptions.append(CrashException{QStringLiteral("HttpException"),
                                                    QStringLiteral("证书错误"), std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt});
             return event;
         }(),
         Verdict::dropped},
    };

    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const std::optional<CrashEvent> decided = beforeSend(row.event, row.enabled, kContentHost);
        switch (row.verdict) {
        case Verdict::dropped:
            EXPECT_FALSE(decided.has_value());
            break;
        case Verdict::sent:
            ASSERT_TRUE(decided.has_value());
            EXPECT_EQ(*decided, row.event);
            break;
        case Verdict::replaced:
            ASSERT_TRUE(decided.has_value());
            EXPECT_NE(*decided, row.event);
            EXPECT_EQ(decided->message, row.event.message);
            EXPECT_FALSE(decided->thrown.has_value());
            break;
        }
    }
}
