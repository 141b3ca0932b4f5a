#pragma once

// The learning stores' tests: a real preferences store in a temporary folder, the repositories on
// a client of the loopback server, the fake clock, and a user holder that records its saves.

#include "core/api_client/api_test_support.h"
#include "features/player/services/learning_config_font_service.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "features/player/services/loop_defaults_store.h"
#include "features/player/services/subtitle_mask_settings_store.h"
#include "features/player/services/transcript_display_override_store.h"
#include "features/player/services/user_settings_source.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFuture>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace velmo {

template<typename T>
    requires requires(const T &value) { value.toString(); }
void PrintTo(const T &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}

template<typename T>
    requires requires(const T &value) { value.toString(); }
void PrintTo(const std::optional<T> &value, std::ostream *out)
{
    *out << (value ? value->toString().toStdString() : std::string("nothing"));
}

} // namespace velmo

namespace velmo::testing {

// Waits until the store has committed a write.
inline void committed(const QFuture<void> &future)
{
    QFutureWatcher<void> watcher;
    watcher.setFuture(future);
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }, 5000));
}

inline QString jsonText(const json::Value &value)
{
    return QString::fromUtf8(json::toText(value));
}

inline json::Value jsonOf(const char *text)
{
    return json::parse(QByteArrayView(text));
}

// A preferences store in a temporary folder and the repositories on the loopback server.
class StoresFixture : public ApiClientFixture
{
protected:
    // Built before the test's own members, which take the repositories.
    StoresFixture()
        : preferences(PreferencesStore::open(
              QDir(folder.path()).filePath(QString::fromLatin1(PreferencesStore::kFileName))))
    {
        ApiClientSettings clientSettings = settings();
        // A failed request fails at once; the stores' own timers are what the tests time.
        clientSettings.retryDelays.clear();
        client = std::make_unique<ApiClient>(std::move(clientSettings));
        transcripts = std::make_unique<TranscriptRepository>(*client);
        sentences = std::make_unique<TranscriptSentencesRepository>(*client);
    }

    // The client above stays: the repositories hold it.
    void SetUp() override {}

    LearningConfigStorageGetter storageGetter() { return learningConfigStorageOver(*preferences); }
    LearningConfigStorage storage() { return LearningConfigStorage(*preferences); }

    // Sets a preference as an earlier run left it.
    void store(const QString &key, PreferenceValue value)
    {
        committed(preferences->setValue(key, std::move(value)));
    }

    QTemporaryDir folder;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<TranscriptRepository> transcripts;
    std::unique_ptr<TranscriptSentencesRepository> sentences;
};

// The user holder: its state set by the test, its settings saves recorded and answered in turn.
class RecordingUserSettings final : public UserSettingsSource
{
public:
    struct Save
    {
        json::Object patch;
        SavePolicy policy;
    };

    UserSettingsState userState() const override { return m_state; }
    Stream<UserSettingsState> userStates() const override { return m_states.stream(); }
    QCoro::Task<SettingsSaveResult> saveSettings(json::Object patch, SavePolicy policy) override
    {
        saves.append({std::move(patch), policy});
        const SettingsSaveResult result =
            answers.isEmpty() ? SettingsSaveResult::pending : answers.takeFirst();
        co_return result;
    }

    // Publishes a new state, as the holder does.
    void publish(UserSettingsState state)
    {
        m_state = std::move(state);
        m_states.add(m_state);
    }
    void signIn(const QString &id, std::optional<LearningDefaults> defaults = std::nullopt)
    {
        UserSetting setting;
        setting.learningDefaults = std::move(defaults);
        publish({true, SignedInUser{id, setting}});
    }
    void signOut() { publish({}); }

    // The learning defaults of each save, as sent.
    QList<json::Object> sentDefaults() const
    {
        QList<json::Object> sent;
        for (const Save &save : saves)
            sent.append(save.patch.at("learningDefaults").as_object());
        return sent;
    }

    QList<Save> saves;
    QList<SettingsSaveResult> answers;

private:
    UserSettingsState m_state;
    StreamController<UserSettingsState> m_states;
};

// Records the fonts whose download was started.
class RecordingRuntimeFonts final : public RuntimeFontService
{
public:
    struct Load
    {
        QString family;
        qint64 version = 0;
        QList<FontWeightUrl> files;
    };

    void ensureLoaded(const QString &family, qint64 version,
                      const QList<FontWeightUrl> &files) override
    {
        loads.append({family, version, files});
    }

    QList<Load> loads;
};

} // namespace velmo::testing
