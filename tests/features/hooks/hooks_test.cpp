// The screen hooks: the media source fallback's switching rules against a recording tracker and
// an adapter whose errors the test raises, the wake lock held while a screen is shown, and the
// source-language tag's text.

#include "features/hooks/keep_screen_awake.h"
#include "features/hooks/media_source_fallback_hook.h"
#include "features/hooks/source_language_tag.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace velmo {
namespace {

using testing::waitUntil;

// An adapter whose only working parts are its error stream and current error.
class ErrorAdapter final : public TPlayerAdapter
{
public:
    QCoro::Task<void> init(QString) override { co_return; }
    QWidget *build(QWidget *parent) override { return new QWidget(parent); }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> seek(MediaDuration) override { co_return; }
    QCoro::Task<void> setRate(double) override { co_return; }
    void dispose() override {}
    bool isDisposed() const override { return false; }
    TPlayerStream stream() const override
    {
        TPlayerStream streams;
        streams.error = m_errors.stream();
        return streams;
    }
    TPlayerState state() const override { return {}; }
    std::optional<QString> currentError() const override { return current; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return m_position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return m_position; }
    const ValueNotifier<bool> &isReadyListenable() const override { return m_ready; }

    void fail(const QString &error) { m_errors.add(error); }

    std::optional<QString> current;

private:
    mutable StreamController<std::optional<QString>> m_errors;
    ValueNotifier<MediaDuration> m_position{MediaDuration(0)};
    ValueNotifier<bool> m_ready{false};
};

struct Ask
{
    QString path;
    QString error;
};

// Answers each ask with the next source of its list, after the test releases it.
class RecordingTracker final : public MediaSourceFallbackTracker
{
public:
    explicit RecordingTracker(QList<Ask> *asks)
        : m_asks(asks)
    {}
    QCoro::Task<std::optional<MediaPlaybackSource>>
    next(std::optional<StringMap>, QString path, QString error, std::optional<Transcript>) override
    {
        m_asks->append({path, error});
        co_return MediaPlaybackSource{path + QStringLiteral("+next"), false,
                                      MediaPlaybackSourceKind::remoteAudio,
                                      StringMap{{QStringLiteral("h"), QStringLiteral("1")}}};
    }

private:
    QList<Ask> *m_asks;
};

class MediaSourceFallbackTest : public ::testing::Test
{
protected:
    MediaSourceFallbackInputs inputs(TPlayerAdapter *adapter, QVariantList keys = {1})
    {
        MediaSourceFallbackInputs in;
        in.adapter = adapter;
        in.initialIsVideo = true;
        in.initialPath = QStringLiteral("https://cdn.test/a.mp4");
        in.keys = std::move(keys);
        in.transcript = Transcript();
        return in;
    }

    QObject owner;
    QList<Ask> asks;
    int trackersMade = 0;
    MediaSourceFallbackHook hook{owner, [this] {
                                     ++trackersMade;
                                     return std::make_unique<RecordingTracker>(&asks);
                                 }};
};

TEST_F(MediaSourceFallbackTest, OnlyTheFirstErrorOfASourceSwitchesIt)
{
    ErrorAdapter adapter;
    hook.use(inputs(&adapter));
    EXPECT_EQ(hook.path(), QStringLiteral("https://cdn.test/a.mp4"));
    adapter.fail(QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]"));
    ASSERT_TRUE(waitUntil([&] { return hook.path().endsWith(u"+next"); }));
    EXPECT_FALSE(hook.isVideo());
    EXPECT_EQ(hook.headers(), (StringMap{{QStringLiteral("h"), QStringLiteral("1")}}));
    // The old source's later errors are ignored: the path is no longer the captured one.
    adapter.fail(QStringLiteral("again"));
    QCoreApplication::processEvents();
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks[0].path, QStringLiteral("https://cdn.test/a.mp4"));
}

TEST_F(MediaSourceFallbackTest, ANewAdapterComparesWithTheNewPath)
{
    ErrorAdapter first;
    hook.use(inputs(&first));
    first.fail(QStringLiteral("e1"));
    ASSERT_TRUE(waitUntil([&] { return asks.size() == 1; }));
    ErrorAdapter second;
    second.current = QStringLiteral("e2");
    hook.use(inputs(&second));
    ASSERT_TRUE(waitUntil([&] { return asks.size() == 2; }));
    EXPECT_EQ(asks[1].path, QStringLiteral("https://cdn.test/a.mp4+next"));
    EXPECT_EQ(asks[1].error, QStringLiteral("e2"));
    EXPECT_EQ(trackersMade, 1);
}

TEST_F(MediaSourceFallbackTest, ChangedKeysBringBackTheInitialSource)
{
    ErrorAdapter adapter;
    hook.use(inputs(&adapter));
    adapter.fail(QStringLiteral("e1"));
    ASSERT_TRUE(waitUntil([&] { return hook.path().endsWith(u"+next"); }));
    int changes = 0;
    QObject::connect(&hook, &MediaSourceFallbackHook::changed, [&] { ++changes; });
    hook.use(inputs(&adapter, {2}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(trackersMade, 2);
    EXPECT_EQ(hook.path(), QStringLiteral("https://cdn.test/a.mp4"));
    EXPECT_TRUE(hook.isVideo());
    EXPECT_EQ(hook.headers(), std::nullopt);
    // The same inputs again change nothing.
    hook.use(inputs(&adapter, {2}));
    EXPECT_EQ(changes, 1);
}

class RecordingHold final : public ScreenAwakeHold
{
public:
    explicit RecordingHold(int *held)
        : m_held(held)
    {
        ++*m_held;
    }
    ~RecordingHold() override { --*m_held; }
    bool isSupported() const override { return true; }

private:
    int *m_held;
};

TEST(KeepScreenAwakeTest, HoldsTheDisplayWhileTheScreenIsShownAndLetsGoWhenItLeaves)
{
    int held = 0;
    int taken = 0;
    auto screen = std::make_unique<QWidget>();
    auto *hook = new KeepScreenAwake(*screen, [&] {
        ++taken;
        return std::make_unique<RecordingHold>(&held);
    });
    EXPECT_FALSE(hook->isHolding());
    screen->show();
    EXPECT_EQ(held, 1);
    screen->hide();
    screen->show();
    EXPECT_EQ(taken, 1);
    screen.reset();
    EXPECT_EQ(held, 0);

    // A lock that fails is ignored.
    QWidget other;
    new KeepScreenAwake(other, []() -> std::unique_ptr<ScreenAwakeHold> {
        throw std::runtime_error("no session bus");
    });
    other.show();
    SUCCEED();
}

TEST(SourceLanguageTagTest, NamesTheFirstLanguageContainingTheCodesBase)
{
    LanguageConfig chinese;
    chinese.code = QStringLiteral("zh-Hans");
    chinese.language = QStringLiteral("中文");
    LanguageConfig cantonese;
    cantonese.code = QStringLiteral("yue-zh");
    cantonese.language = QStringLiteral("粤语");
    LanguageConfig english;
    english.code = QStringLiteral("en");
    english.language = QStringLiteral("英语");
    const QList<LanguageConfig> languages{chinese, cantonese, english};
    struct Case
    {
        const char *code;
        QString expected;
    };
    const QList<Case> cases = {
        {"zh-CN", QStringLiteral("中文")},
        {"en-US", QStringLiteral("英语")},
        {"yue", QStringLiteral("粤语")},
        {"ja-JP", QStringLiteral("ja-JP")},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.code);
        EXPECT_EQ(sourceLanguageTagText(QString::fromUtf8(entry.code), languages), entry.expected);
    }
}

} // namespace
} // namespace velmo
