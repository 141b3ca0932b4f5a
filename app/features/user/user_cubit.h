#pragma once

// The app-wide holder of the signed-in account: the server's user record and the settings in
// force, kept between runs under "UserCubit", fetched again from the server, and the one place
// through which the application changes settings, learning levels, quick questions and the
// account itself.
//
// Settings sync: every change is a patch handed to saveSettings. Server saves run one after
// the other in call order. `serverConfirmed` waits for the server and answers `synced` only
// when the returned settings hold the change; `localUntilSynced` shows the change at once, keeps
// it pending under "pending_user_settings_" + the user id until the server holds it (also across
// restarts; the stored patch is never deleted, not at sign-out either) and sends it again after
// every fetch. Revisions decide between overlapping saves of a key: the later one wins.
//
// A fetch or save started under an older account generation (clearUser raises it), or a fetch
// overtaken by a newer one, publishes nothing.

#include "core/async/async_event.h"
#include "core/async/async_mutex.h"
#include "core/async/lifetime_guard.h"
#include "core/async/value_stream.h"
#include "core/services/app_process_state.h"
#include "core/services/connectivity_monitor.h"
#include "core/services/object_storage.h"
#include "core/time/clock.h"
#include "features/player/services/user_settings_source.h"
#include "features/user/user_state.h"
#include "shared/cubit/hydrated_cubit.h"
#include "shared/repository/auth_repository.h"
#include "shared/repository/user_repository.h"
#include "shared/services/crash_reporting/crash_reporter.h"
#include "shared/storage/preferences_store.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

struct UserEnvironment
{
    UserRepository *users = nullptr;
    AuthRepository *auth = nullptr;
    PersistedStateStore *persisted = nullptr;
    PreferencesStore *preferences = nullptr;
    CrashReporter *crashReporter = nullptr;
    ConnectivityMonitor *connectivity = nullptr;
    // Its offline flag: the server is held unreachable.
    const AppProcessState *processState = nullptr;
    ObjectStorageCredentials *stsTokens = nullptr;
    ObjectStorageClientFactory objectStorage;
    Clock *clock = nullptr;
};

// A picked local file.
struct PickedFile
{
    QString path;
    QString name;
};

class UserCubit : public HydratedCubit<UserState>, public UserSettingsSource
{
public:
    using ErrorCallback = std::function<void(const QString &)>;
    using SuccessCallback = std::function<void()>;
    // What an account operation's server call gave: a refusal's text, or the user record to
    // publish.
    struct OperationAnswer
    {
        std::optional<QString> refusal;
        std::optional<User> user;
    };
    using Operation = std::function<QCoro::Task<OperationAnswer>(UserStateSuccess current)>;

    static QString storageKey() { return QStringLiteral("UserCubit"); }
    static QString pendingSettingsKey(const QString &userId)
    {
        return QStringLiteral("pending_user_settings_") + userId;
    }

    // Restores the stored state, then starts loading the user (not awaited).
    explicit UserCubit(UserEnvironment environment, QObject *parent = nullptr);
    ~UserCubit() override;

    void close() override;

    // Completes when the start-up load has ended.
    QCoro::Task<void> whenLoaded();

    QCoro::Task<UserRefreshResult> refresh(std::function<void(UserRefreshResult)> onComplete = {});
    // Throws UserException "保存设置失败" unless the save answers `synced`.
    QCoro::Task<void> updateUserSetting(json::Object patch);
    QCoro::Task<void> updateUserSettingSilently(json::Object patch);
    QCoro::Task<void> setDefaultTranscriptionLanguageIfChanged(std::optional<QString> language);
    QCoro::Task<void> saveWordDetailSectionOrder(std::optional<QString> languageKey,
                                                 QStringList order);
    QCoro::Task<SentenceQuickQuestionSaveResult>
    saveSentenceQuickQuestion(std::optional<SentenceQuickQuestion> expected,
                              std::optional<qsizetype> index, QString question, QString title);
    QCoro::Task<bool> removeSentenceQuickQuestion(qsizetype index, SentenceQuickQuestion expected);
    // Never throws.
    QCoro::Task<void> updateUserLearningLevel(QString languageCode, qint64 level);
    QCoro::Task<std::optional<qint64>> fetchStarterEpisode();
    std::optional<QString> primaryLearningLanguage() const;
    // Empties the holder for a sign-out; the pending settings stay stored.
    QCoro::Task<void> clearUser();

    // UserSettingsSource.
    UserSettingsState userState() const override;
    Stream<UserSettingsState> userStates() const override;
    QCoro::Task<SettingsSaveResult> saveSettings(json::Object patch, SavePolicy policy) override;
    QCoro::Task<SettingsSaveResult> saveSettings(json::Object patch)
    {
        return saveSettings(std::move(patch), SavePolicy::serverConfirmed);
    }

    // Account operations. None throws; the callbacks tell the outcome.
    QCoro::Task<void> sendBindMobileVerifyCode(QString mobile, ErrorCallback onError,
                                               SuccessCallback onSuccess);
    QCoro::Task<void> sendUnbindMobileVerifyCode(ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> sendDeleteAccountVerifyCode(ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> bindMobile(QString code, QString mobile, ErrorCallback onError,
                                 SuccessCallback onSuccess);
    QCoro::Task<void> rebindMobile(QString code, QString mobile, QString oldCode,
                                   ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> unbindMobile(QString code, ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> bindGoogle(QString token, ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> rebindGoogle(QString token, ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> unbindGoogle(ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> unbindWechat(ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> deleteUser(ErrorCallback onError, SuccessCallback onSuccess,
                                 std::optional<QString> smsCode);
    // Throws what fails, after publishing a failure state.
    QCoro::Task<void> updateUserProfile(std::optional<PickedFile> avatar,
                                        std::optional<QString> nickname);

private:
    QCoro::Task<void> loadUser();
    std::optional<QString> currentUserId() const;
    QCoro::Task<UserRefreshResult> fetchUser(QString userId, bool silent);
    // The fetch of this generation and sequence is still the one that may publish.
    bool fetchIsCurrent(quint64 generation, quint64 sequence) const;
    // Completes once every settings save queued so far has finished.
    QCoro::Task<void> waitForQueuedSaves();
    QCoro::Task<bool> isOffline();
    void bindCrashUser(const std::optional<User> &user);
    void emitUserPreservingFeatures(const std::optional<User> &user);
    const UserStateSuccess &requireSuccessState() const;

    // Settings sync.
    QCoro::Task<bool> prepareSettings(QString userId, quint64 generation);
    bool isSettingsAccount(const QString &userId, quint64 generation) const;
    QCoro::Task<void> syncPendingSettings(QString userId, quint64 generation);
    void publishSettings(const UserSetting &setting);
    QCoro::Task<SettingsSaveResult> serverStep(QString userId, quint64 generation,
                                               json::Object flat, qint64 revision,
                                               SavePolicy policy);
    QCoro::Task<void> persistPendingSettings(QString userId);
    void resetSettingsSync();

    QCoro::Task<void> sendCode(std::function<QCoro::Task<ApiResult<bool>>()> request,
                               ErrorCallback onError, SuccessCallback onSuccess);
    QCoro::Task<void> runUserOperation(Operation operation, ErrorCallback onError,
                                       SuccessCallback onSuccess);
    QCoro::Task<void> changeProfile(std::optional<PickedFile> avatar,
                                    std::optional<QString> nickname);
    QCoro::Task<bool> persistQuickQuestions(QList<SentenceQuickQuestion> items);
    QList<SentenceQuickQuestion> currentQuickQuestions() const;

    UserEnvironment m_env;
    quint64 m_accountGeneration = 0;
    quint64 m_fetchSequence = 0;
    quint64 m_settingsEpoch = 0;

    json::Object m_pendingPatch;
    std::optional<QString> m_pendingOwner;
    QHash<QString, qint64> m_latestRevisions;
    QHash<QString, qint64> m_pendingRevisions;
    qint64 m_revision = 0;
    std::shared_ptr<AsyncMutex> m_saveQueue = std::make_shared<AsyncMutex>();
    AsyncMutex m_persistQueue;

    StreamController<UserSettingsState> m_userStates;
    std::shared_ptr<bool> m_loaded = std::make_shared<bool>(false);
    AsyncEvent m_loadedEvent;
    LifetimeGuard m_lifetime{"The user holder"};
};

// The native language content translations are shown in: the success state's
// `setting.nativeLanguage`, "" otherwise.
QString contentLanguage(const UserState &state);

} // namespace velmo
