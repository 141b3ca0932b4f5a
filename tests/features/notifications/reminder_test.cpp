// The reminder holder over the sign-in holder, the loopback server and a fake native side of
// the push channel.

#include "features/auth/auth_test_support.h"

#include "core/services/app_process_state.h"
#include "features/app/locale_cubit.h"
#include "features/notifications/native_push.h"
#include "features/notifications/notification_repository.h"
#include "features/notifications/reminder_cubit.h"
#include "features/notifications/reminder_lifecycle.h"
#include "features/notifications/reminder_state.h"

#include <QEvent>
#include <QVariantMap>

namespace velmo {

inline void PrintTo(const ReminderState &state, std::ostream *out)
{
    *out << state.toString().toStdString();
}

} // namespace velmo

namespace velmo::testing {
namespace {

// The native side of the push channel as a test plays it: an answer per method (a missing
// method is "not implemented"), and every call recorded.
class FakeNativePushSide final : public PlatformMethodChannel
{
public:
    QString name() const override { return NativePush::channelName(); }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override
    {
        calls.append(method);
        callArguments.append(arguments);
        if (!answers.contains(method))
            throw PlatformMethodException(PlatformMethodException::Kind::notImplemented, name(),
                                          method);
        co_return answers.value(method);
    }
    void setMethodCallHandler(CallHandler handler) override { handlerRemoved = !handler; }

    QHash<QString, QVariant> answers;
    QStringList calls;
    QVariantList callArguments;
    bool handlerRemoved = false;
};

QCoro::Task<std::optional<QString>> readyTimezone(std::optional<QString> zone)
{
    co_return zone;
}

json::Object preferencesJson(const QString &userId, bool daily = true, bool available = true,
                             const char *timezone = "Asia/Shanghai", const char *locale = "en")
{
    return json::Object{
        {"userId", json::toValue(userId)}, {"timezone", timezone},   {"locale", locale},
        {"available", available},          {"dailyLearning", daily}, {"predictedMinute", 1200},
        {"channels", json::Array{"apns"}}};
}

class ReminderTest : public AuthFixture
{
public:
    ReminderTest()
    {
        server.on("POST", "/auth/sign_in/sms_verify_code",
                  {ServerResponse::envelope(sampleSession(QStringLiteral("u1")).toJson())});
        server.on("POST", "/auth/sign-out", {ServerResponse::envelope(true)});
        server.on("PUT", "/notifications/device", {ServerResponse::envelope(true)});
        server.on("DELETE", "/notifications/device", {ServerResponse::envelope(true)});
        server.on("PATCH", "/notifications/context", {ServerResponse::envelope(true)});
        native.answers.insert(QStringLiteral("configuredChannel"), QStringLiteral("apns"));
        native.answers.insert(
            QStringLiteral("register"),
            QVariantMap{{QStringLiteral("authorized"), true},
                        {QStringLiteral("token"), QStringLiteral("device-token")},
                        {QStringLiteral("environment"), QStringLiteral("production")},
                        {QStringLiteral("channel"), QVariant()}});
        notifications = std::make_unique<NotificationRepository>(*client);
    }

    ~ReminderTest() override
    {
        reminders.reset();
        locale.reset();
    }

    ReminderCubit &createReminders(bool active)
    {
        AuthCubit &auth = create();
        locale = std::make_unique<LocaleCubit>(
            *preferences, [] { return QList<AppLocale>{AppLocale(QStringLiteral("en"))}; });
        ReminderEnvironment environment;
        environment.active = active;
        environment.auth = &auth;
        environment.locale = locale.get();
        environment.push = &nativePush;
        environment.notifications = notifications.get();
        environment.readTimezone = [this] {
            ++timezoneReads;
            return readyTimezone(timezone);
        };
        environment.platformLocaleTag = [] { return QStringLiteral("en"); };
        reminders = std::make_unique<ReminderCubit>(std::move(environment));
        QObject::connect(reminders.get(), &CubitBase::stateChanged, reminders.get(),
                         [this] { reminderStates.append(reminders->state()); });
        return *reminders;
    }

    void signIn()
    {
        awaitTask(cubit->verifySmsCode(QStringLiteral("138"), QStringLiteral("1234")));
    }

    bool settled() const { return !reminders->state().busy; }

    QList<RecordedRequest> notificationRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : server.requests()) {
            if (request.path().startsWith("/notifications"))
                found.append(request);
        }
        return found;
    }
    QStringList notificationLines() const
    {
        QStringList lines;
        for (const RecordedRequest &request : notificationRequests())
            lines.append(QString::fromLatin1(request.method + ' ' + request.path()));
        return lines;
    }

    FakeNativePushSide native;
    NativePush nativePush{native};
    std::unique_ptr<NotificationRepository> notifications;
    std::unique_ptr<LocaleCubit> locale;
    std::unique_ptr<ReminderCubit> reminders;
    std::optional<QString> timezone = QStringLiteral("Asia/Shanghai");
    int timezoneReads = 0;
    QList<ReminderState> reminderStates;
};

TEST_F(ReminderTest, SwitchedOffNothingReachesTheServerOrTheChannel)
{
    ReminderCubit &holder = createReminders(false);
    AppLifecycleEvents lifecycle;
    ReminderLifecycle follower(holder, &lifecycle, [] { ADD_FAILURE() << "went home"; });
    QCoreApplication::processEvents();

    signIn();
    lifecycle.report(AppLifecycleState::resumed);
    awaitTask(locale->setLocale(AppLocale(QStringLiteral("de"))));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    awaitTask(holder.refresh());
    awaitTask(cubit->signout());
    QCoreApplication::processEvents();

    EXPECT_TRUE(notificationRequests().isEmpty());
    EXPECT_TRUE(native.calls.isEmpty());
    EXPECT_EQ(timezoneReads, 0);
    EXPECT_EQ(holder.state(), ReminderState{});
    holder.close();
    EXPECT_FALSE(native.handlerRemoved);
}

TEST_F(ReminderTest, ActiveItRegistersTheDeviceAndKeepsTheContextCurrent)
{
    server.on("GET", "/notifications/preferences",
              {ServerResponse::envelope(
                  preferencesJson(QStringLiteral("u1"), true, true, "Europe/Berlin", "zh"))});
    ReminderCubit &holder = createReminders(true);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return holder.state().preferences && settled(); }));

    EXPECT_EQ(notificationLines(), (QStringList{QStringLiteral("GET /notifications/preferences"),
                                                QStringLiteral("PATCH /notifications/context"),
                                                QStringLiteral("PUT /notifications/device")}));
    const QList<RecordedRequest> requests = notificationRequests();
    EXPECT_EQ(requests[0].query(), QByteArray("channel=apns"));
    EXPECT_EQ(json::parse(requests[1].body),
              json::parse(R"({"accountId":"u1","timezone":"Asia/Shanghai","locale":"en"})"));
    EXPECT_EQ(json::parse(requests[2].body),
              json::parse(R"({"accountId":"u1","channel":"apns","token":"device-token",)"
                          R"("environment":"production"})"));
    EXPECT_EQ(native.calls,
              (QStringList{QStringLiteral("configuredChannel"), QStringLiteral("register")}));
    EXPECT_EQ(native.callArguments[1],
              QVariant(QVariantMap{{QStringLiteral("requestPermission"), false},
                                   {QStringLiteral("accountId"), QStringLiteral("u1")}}));
    const ReminderState &state = holder.state();
    EXPECT_EQ(state.preferences->timezone, QStringLiteral("Asia/Shanghai"));
    EXPECT_EQ(state.preferences->locale, QStringLiteral("en"));
    EXPECT_FALSE(state.failed);
    EXPECT_FALSE(state.permissionDenied);
}

TEST_F(ReminderTest, ActiveOutcomesOfARefresh)
{
    struct Case
    {
        const char *name;
        json::Object preferences;
        std::optional<QVariant> configuredChannel;
        std::optional<QVariant> registerAnswer;
        QStringList requests;
        QStringList channelCalls;
        bool available;
        bool permissionDenied;
        bool failed;
    };
    const QVariantMap unauthorized{{QStringLiteral("authorized"), false}};
    const QList<Case> cases{
        {"reminders off", preferencesJson(QStringLiteral("u1"), false), std::nullopt, std::nullopt,
         QStringList{QStringLiteral("GET /notifications/preferences"),
                     QStringLiteral("DELETE /notifications/device")},
         QStringList{QStringLiteral("configuredChannel")}, true, false, false},
        {"no configured channel", preferencesJson(QStringLiteral("u1")), QVariant(), std::nullopt,
         QStringList{QStringLiteral("GET /notifications/preferences")},
         QStringList{QStringLiteral("configuredChannel")}, false, false, false},
        {"same context", preferencesJson(QStringLiteral("u1"), true, true, "Asia/Shanghai", "en"),
         std::nullopt, std::nullopt,
         QStringList{QStringLiteral("GET /notifications/preferences"),
                     QStringLiteral("PUT /notifications/device")},
         QStringList{QStringLiteral("configuredChannel"), QStringLiteral("register")}, true, false,
         false},
        {"not authorized", preferencesJson(QStringLiteral("u1"), true, true, "Asia/Shanghai", "en"),
         std::nullopt, QVariant(unauthorized),
         QStringList{QStringLiteral("GET /notifications/preferences"),
                     QStringLiteral("DELETE /notifications/device")},
         QStringList{QStringLiteral("configuredChannel"), QStringLiteral("register")}, true, true,
         false},
        {"no native side", preferencesJson(QStringLiteral("u1")), std::nullopt, std::nullopt,
         QStringList{}, QStringList{QStringLiteral("configuredChannel")}, false, false, true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/notifications/preferences",
                  {ServerResponse::envelope(entry.preferences)});
        FakeNativePushSide side;
        side.answers = native.answers;
        if (entry.configuredChannel)
            side.answers.insert(QStringLiteral("configuredChannel"), *entry.configuredChannel);
        if (entry.registerAnswer)
            side.answers.insert(QStringLiteral("register"), *entry.registerAnswer);
        if (QLatin1String(entry.name) == QLatin1String("no native side"))
            side.answers.clear();
        NativePush sidePush(side);
        const qsizetype before = server.requests().size();
        AuthCubit &auth = create();
        awaitTask(auth.verifySmsCode(QStringLiteral("138"), QStringLiteral("1234")));
        ReminderEnvironment environment;
        environment.active = true;
        environment.auth = &auth;
        environment.push = &sidePush;
        environment.notifications = notifications.get();
        environment.readTimezone = [this] { return readyTimezone(timezone); };
        environment.platformLocaleTag = [] { return QStringLiteral("en"); };
        ReminderCubit holder(std::move(environment));
        awaitTask(holder.refresh());
        ASSERT_TRUE(waitUntil([&] { return !holder.state().busy; }));

        QStringList lines;
        for (qsizetype i = before; i < server.requests().size(); ++i) {
            const RecordedRequest &request = server.requests()[i];
            if (request.path().startsWith("/notifications"))
                lines.append(QString::fromLatin1(request.method + ' ' + request.path()));
        }
        EXPECT_EQ(lines, entry.requests);
        EXPECT_EQ(side.calls, entry.channelCalls);
        EXPECT_EQ(holder.state().failed, entry.failed);
        EXPECT_EQ(holder.state().permissionDenied, entry.permissionDenied);
        if (!entry.failed) {
            ASSERT_TRUE(holder.state().preferences.has_value());
            EXPECT_EQ(holder.state().preferences->available, entry.available);
        } else {
            EXPECT_FALSE(holder.state().preferences.has_value());
        }
        holder.close();
        EXPECT_TRUE(side.handlerRemoved);
    }
}

TEST_F(ReminderTest, PreferencesOfAnotherAccountAreNotPublished)
{
    server.on("GET", "/notifications/preferences",
              {ServerResponse::envelope(preferencesJson(QStringLiteral("someone-else")))});
    ReminderCubit &holder = createReminders(true);
    signIn();
    ASSERT_TRUE(
        waitUntil([&] { return !server.requestsTo("/notifications/preferences").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return settled() && !reminderStates.isEmpty(); }));
    EXPECT_FALSE(holder.state().preferences.has_value());
    EXPECT_FALSE(holder.state().failed);
    EXPECT_EQ(notificationLines(), QStringList{QStringLiteral("GET /notifications/preferences")});
}

TEST_F(ReminderTest, ARefreshAskedForDuringOneRunsExactlyOnceMore)
{
    server.on("GET", "/notifications/preferences",
              {ServerResponse::held(
                   ServerResponse::envelope(preferencesJson(QStringLiteral("u1"), true, false))),
               ServerResponse::envelope(preferencesJson(QStringLiteral("u1"), true, false))});
    ReminderCubit &holder = createReminders(true);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(holder.state().busy);
    holder.refresh();
    holder.refresh();
    holder.refresh();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil(
        [&] { return server.requestsTo("/notifications/preferences").size() == 2 && settled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestsTo("/notifications/preferences").size(), 2);
    EXPECT_FALSE(holder.state().busy);
}

TEST_F(ReminderTest, SigningOutDuringARefreshCancelsItAndStartsOver)
{
    server.on(
        "GET", "/notifications/preferences",
        {ServerResponse::held(ServerResponse::envelope(preferencesJson(QStringLiteral("u1"))))});
    ReminderCubit &holder = createReminders(true);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    ASSERT_TRUE(holder.state().busy);
    awaitTask(cubit->signout());
    EXPECT_EQ(holder.state(), ReminderState{});
    server.releaseHeld();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.state(), ReminderState{});
    EXPECT_EQ(notificationLines(), QStringList{QStringLiteral("GET /notifications/preferences")});
}

TEST_F(ReminderTest, AnOpeningFromAReminderCountsAndShowsTheHomeTab)
{
    server.on("GET", "/notifications/preferences",
              {ServerResponse::envelope(preferencesJson(QStringLiteral("u1"), false))});
    native.answers.insert(QStringLiteral("takeOpened"), true);
    ReminderCubit &holder = createReminders(true);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return settled() && holder.state().preferences; }));
    int homes = 0;
    AppLifecycleEvents lifecycle;
    ReminderLifecycle follower(holder, &lifecycle, [&homes] { ++homes; });
    ASSERT_TRUE(waitUntil([&] { return holder.state().opened == 1; }));
    EXPECT_EQ(homes, 1);

    // Null and a failing channel read as "not opened".
    native.answers.insert(QStringLiteral("takeOpened"), QVariant());
    awaitTask(holder.handleOpen());
    native.answers.remove(QStringLiteral("takeOpened"));
    awaitTask(holder.handleOpen());
    EXPECT_EQ(holder.state().opened, 1);
    EXPECT_EQ(homes, 1);

    // The application back in the foreground refreshes.
    const qsizetype before = server.requestsTo("/notifications/preferences").size();
    lifecycle.report(AppLifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] {
        return server.requestsTo("/notifications/preferences").size() == before + 1 && settled();
    }));
}

TEST(ReminderRecords, PreferencesReadTheirDefaultsAndWriteEverything)
{
    const ReminderPreferences read = ReminderPreferences::fromJson(
        json::parse(R"({"userId":"u","timezone":"UTC","predictedMinute":61.0})"));
    EXPECT_EQ(read.locale, QStringLiteral("zh"));
    EXPECT_FALSE(read.available);
    EXPECT_FALSE(read.dailyLearning);
    EXPECT_EQ(read.predictedMinute, 61);
    EXPECT_EQ(json::Value(read.toJson()),
              json::parse(R"({"userId":"u","timezone":"UTC","locale":"zh","available":false,)"
                          R"("dailyLearning":false,"predictedMinute":61})"));
    EXPECT_EQ(ReminderPreferences::fromJson(json::Value(read.toJson())), read);
    EXPECT_THROW(ReminderPreferences::fromJson(json::parse(R"({"timezone":"UTC"})")),
                 std::exception);
    EXPECT_EQ(ReminderState{}.toString(),
              QStringLiteral("ReminderState(preferences: null, busy: false, failed: false, "
                             "permissionDenied: false, opened: 0)"));
}

} // namespace
} // namespace velmo::testing
