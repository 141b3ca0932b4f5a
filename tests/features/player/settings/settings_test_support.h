#pragma once

// The learning settings' tests: the holder over a real preferences file, the loopback server and
// the fake clock, with the recording user holder, the product events it sends and the errors it
// reports.

#include "features/player/holder/holder_test_support.h"
#include "shared/cubit/cubit.h"

#include <QList>
#include <QLoggingCategory>

namespace velmo::testing {

struct SentEvent
{
    QString name;
    json::Object properties;
};

inline QCoro::Task<void> recordSentEvent(QList<SentEvent> *events, QString name,
                                         json::Object properties)
{
    events->append({std::move(name), std::move(properties)});
    co_return;
}

// Records what the holders report as failed.
class RecordingCubitObserver final : public CubitObserver
{
public:
    void onError(const CubitBase &, const QString &error, const QStringList &) override
    {
        errors.append(error);
    }
    QStringList errors;
};

class SettingsFixture : public HolderFixture
{
protected:
    LearningConfigEnvironment settingsEnvironment()
    {
        LearningConfigEnvironment env = environment();
        QList<SentEvent> *sent = &events;
        env.capture = [sent](QString name, json::Object properties) {
            return recordSentEvent(sent, std::move(name), std::move(properties));
        };
        return env;
    }

    std::unique_ptr<LearningConfigCubit> makeHolder()
    {
        auto holder = std::make_unique<LearningConfigCubit>(settingsEnvironment());
        EXPECT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }, 5000));
        return holder;
    }

    // Waits until a preference holds the value (writes land in the background).
    template<typename T>
    bool storedAs(const QString &key, const T &value)
    {
        return waitUntil([&] { return preferences->value(key) == PreferenceValue(value); });
    }

    // Runs the defaults upload timer and gives the learning defaults sent by it, if any.
    std::optional<json::Object> uploadAfterDelay()
    {
        const qsizetype before = user.saves.size();
        if (!waitUntil([&] { return clock.nextTimerDueIn() == LearningDefaultsSync::kUploadDelay; },
                       2000))
            return std::nullopt;
        clock.advance(LearningDefaultsSync::kUploadDelay);
        if (!waitUntil([&] { return user.saves.size() > before; }, 500))
            return std::nullopt;
        return user.sentDefaults().constLast();
    }

    // Signs the user in with the device's defaults on the server and waits until the holder
    // applied them.
    void signInWithDeviceDefaults(LearningConfigCubit &holder,
                                  const QString &userId = QStringLiteral("u1"))
    {
        QSignalSpy applied(&holder, &LearningConfigCubit::loopDefaultsChanged);
        user.signIn(userId, serverDefaults(fullServerDefaults()));
        ASSERT_TRUE(waitUntil([&] { return applied.count() == 1; }));
    }

    // A server record of the user's defaults with the thirteen keys at the device's defaults.
    static json::Object fullServerDefaults()
    {
        return json::Object{{"playLoopMode", "none"},
                            {"singleSentenceLoopTargetCount", nullptr},
                            {"singleSentenceLoopIntervalSeconds", 0},
                            {"fullLoopTargetCount", nullptr},
                            {"showSubtitle", true},
                            {"subtitleDisplayMode", "show"},
                            {"translateDisplayMode", "show"},
                            {"autoPlayWordPronunciation", true},
                            {"skipHiddenContent", false},
                            {"sentenceHighlightMode", "focus"},
                            {"japaneseChunkFocus", false},
                            {"subtitleHighlightColor", "theme"},
                            {"subtitleHighlightCustomColor", nullptr}};
    }

    static LearningDefaults serverDefaults(const json::Object &object)
    {
        return LearningDefaults::fromJson(json::Value(object));
    }

    RecordingCubitObserver observer;
    CubitObserverBinding observerBinding{observer};
    QList<SentEvent> events;
};

} // namespace velmo::testing
