// One throttled position tick through the learning configuration holder, from the adapter fact
// to the published record, with 6,000 sentences and a full loop: the reducer, the current
// sentence, the sentence play and the saved position (target: under 2 ms).

#include "features/player/cubit/learning_config_cubit.h"
#include "features/player/services/runtime_font_service.h"
#include "features/player/services/user_settings_source.h"
#include "shared/repository/play_stats_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

class NoUser final : public UserSettingsSource
{
public:
    UserSettingsState userState() const override { return {}; }
    Stream<UserSettingsState> userStates() const override { return m_states.stream(); }
    QCoro::Task<SettingsSaveResult> saveSettings(json::Object, SavePolicy) override
    {
        co_return SettingsSaveResult::failed;
    }

private:
    StreamController<UserSettingsState> m_states;
};

class NoFonts final : public RuntimeFontService
{
public:
    void ensureLoaded(const QString &, qint64, const QList<FontWeightUrl> &) override {}
};

// A player that stands still; the benchmark reports its positions.
class StillPlayer final : public TPlayerAdapter
{
public:
    QCoro::Task<void> init(QString) override { co_return; }
    QWidget *build(QWidget *) override { return nullptr; }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> seek(MediaDuration) override { co_return; }
    QCoro::Task<void> setRate(double) override { co_return; }
    void dispose() override {}
    bool isDisposed() const override { return false; }
    TPlayerStream stream() const override { return {}; }
    TPlayerState state() const override
    {
        TPlayerState state;
        state.playing = true;
        state.duration = std::chrono::seconds(6000);
        return state;
    }
    std::optional<QString> currentError() const override { return std::nullopt; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return m_position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return m_position; }
    const ValueNotifier<bool> &isReadyListenable() const override { return m_ready; }

private:
    ValueNotifier<MediaDuration> m_position{MediaDuration(0)};
    ValueNotifier<bool> m_ready{true};
};

QList<Sentence> longSentenceList()
{
    QList<Sentence> sentences;
    sentences.reserve(6000);
    for (int i = 0; i < 6000; ++i) {
        Sentence s;
        s.id = i + 1;
        s.beginTime = i * 1000.0;
        s.endTime = i * 1000.0 + 900;
        s.text = QStringLiteral("sentence %1").arg(i);
        sentences.append(s);
    }
    return sentences;
}

void BM_PositionTickThroughTheHolder(benchmark::State &state)
{
    QTemporaryDir folder;
    const std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(
        QDir(folder.path()).filePath(QString::fromLatin1(PreferencesStore::kFileName)));
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    settings.clock = &clock;
    ApiClient client(settings);
    const TranscriptRepository transcripts(client);
    const PlaySentenceRepository playSentences(client);
    NoUser user;
    NoFonts fonts;
    LearningConfigEnvironment env;
    env.clock = &clock;
    env.preferences = preferences.get();
    env.user = &user;
    env.transcripts = &transcripts;
    env.playSentences = &playSentences;
    env.fontCatalog = [] { return builtInFontCatalog(); };
    env.loadFontCatalog = []() -> QCoro::Task<FontCatalog> { co_return builtInFontCatalog(); };
    env.runtimeFonts = &fonts;

    LearningConfigCubit holder(std::move(env));
    while (!holder.isLocalConfigReady())
        QCoreApplication::processEvents();
    StillPlayer player;
    const QList<Sentence> sentences = longSentenceList();
    const auto start = [&] {
        holder.startPlayLoop(
            &player, [&sentences] { return sentences; }, [] {}, [] {},
            [](MediaDuration) -> QCoro::Task<void> { co_return; }, [](qint64) {},
            QStringLiteral("7"));
    };
    start();
    holder._emitRuntimeState(holder.state().copyWith({.playLoopMode = PlayLoopMode::full}));

    qint64 published = 0;
    QObject::connect(&holder, &CubitBase::stateChanged, [&published] { ++published; });
    int sentence = 0;
    for (auto _ : state) {
        holder.dispatchPlaybackAdapterFact(PlaybackAdapterPositionChanged{
            std::chrono::milliseconds(qint64(sentence) * 1000 + 300)});
        if (++sentence == 5900) {
            state.PauseTiming();
            sentence = 0;
            start();
            state.ResumeTiming();
        }
    }
    if (published == 0)
        state.SkipWithError("no record was published");
    state.counters["published"] = double(published);
    holder.close();
}
BENCHMARK(BM_PositionTickThroughTheHolder)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
