#include "features/user/user_cubit.h"

#include "core/async/await_commit.h"
#include "core/json/json_writer.h"
#include "features/user/user_log.h"
#include "features/user/user_settings_patch.h"
#include "shared/exception/exception.h"
#include "shared/exception/sign_in_exceptions.h"
#include "shared/storage/session_storage.h"

#include <stdexcept>

namespace velmo {

namespace {

const QString kNotSignedIn = QStringLiteral("用户未登录或状态异常");

QString keyText(const json::Object::value_type &entry)
{
    return QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
}

std::string keyString(const QString &key)
{
    return key.toStdString();
}

bool isNetworkUnreachable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetworkUnreachableException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// An unbind the server refused: the account stays as it was.
bool isRefusedUnbind(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnbindMobileException &) {
        return true;
    } catch (const UnbindGoogleException &) {
        return true;
    } catch (const UnbindWechatException &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString refusalText(const ApiFailure &failure)
{
    return failure.message.isEmpty() ? QStringLiteral("操作失败") : failure.message;
}

// The extension of a file name with its dot, lower case and trimmed; ".jpg" when it has none.
QString avatarExtension(const QString &name)
{
    const QString base = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    const QString extension = dot > 0 ? base.mid(dot).toLower().trimmed() : QString();
    return extension.isEmpty() || extension == QStringLiteral(".") ? QStringLiteral(".jpg")
                                                                   : extension;
}

} // namespace

UserCubit::UserCubit(UserEnvironment environment, QObject *parent)
    : HydratedCubit(UserState::initial(), *environment.persisted, storageKey(), parent)
    , m_env(std::move(environment))
{
    connect(this, &CubitBase::stateChanged, this, [this] { m_userStates.add(userState()); });
    loadUser();
}

UserCubit::~UserCubit()
{
    m_userStates.close();
}

void UserCubit::close()
{
    HydratedCubit::close();
    m_userStates.close();
}

QCoro::Task<void> UserCubit::whenLoaded()
{
    const std::shared_ptr<bool> loaded = m_loaded;
    const LifetimeToken alive = m_lifetime.token();
    while (!*loaded && alive)
        co_await m_loadedEvent.wait();
}

QCoro::Task<void> UserCubit::loadUser()
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        if (const UserStateSuccess *restored = state().success()) {
            if (restored->user)
                bindCrashUser(restored->user);
            if (const std::optional<QString> userId = currentUserId())
                co_await fetchUser(*userId, true);
        } else {
            emitState(UserState::loading());
            const std::optional<QString> userId = currentUserId();
            if (!userId) {
                emitState(UserState::initial());
            } else {
                CrashUser user;
                user.id = *userId;
                m_env.crashReporter->setUser(user);
                co_await fetchUser(*userId, false);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure)
        emitState(UserState::failure(user_log::describe(failure)));
    *m_loaded = true;
    m_loadedEvent.notifyAll();
}

std::optional<QString> UserCubit::currentUserId() const
{
    if (const UserStateSuccess *success = state().success()) {
        if (success->user)
            return success->user->id;
        return std::nullopt;
    }
    return UserStorage(*m_env.preferences).getUserId();
}

void UserCubit::bindCrashUser(const std::optional<User> &user)
{
    if (!user)
        return;
    CrashUser crashUser;
    crashUser.id = user->id;
    crashUser.username = user->name;
    crashUser.email = user->email;
    m_env.crashReporter->setUser(crashUser);
}

QCoro::Task<UserRefreshResult> UserCubit::refresh(std::function<void(UserRefreshResult)> onComplete)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<QString> userId = currentUserId();
    UserRefreshResult result = UserRefreshResult::unavailable;
    if (!userId)
        emitState(UserState::initial());
    else
        result = co_await fetchUser(*userId, true);
    if (onComplete)
        onComplete(result);
    co_return result;
}

QCoro::Task<UserRefreshResult> UserCubit::fetchUser(QString userId, bool silent)
{
    const LifetimeToken alive = m_lifetime.token();
    const quint64 generation = m_accountGeneration;
    const quint64 sequence = ++m_fetchSequence;
    co_await waitForQueuedSaves();
    if (!alive || !fetchIsCurrent(generation, sequence))
        co_return UserRefreshResult::unavailable;
    const quint64 epoch = m_settingsEpoch;

    std::exception_ptr failure;
    try {
        User record = co_await m_env.users->fetchUser(userId);
        if (!alive || !fetchIsCurrent(generation, sequence))
            co_return UserRefreshResult::unavailable;
        bindCrashUser(record);
        const bool prepared = co_await prepareSettings(userId, generation);
        if (!alive || !prepared || sequence != m_fetchSequence)
            co_return UserRefreshResult::unavailable;
        std::optional<UserSetting> base = record.userSetting;
        if (m_settingsEpoch != epoch) {
            const UserStateSuccess *shown = state().success();
            if (shown && shown->user && shown->user->id == record.id)
                base = shown->setting;
        }
        std::optional<UserSetting> settings;
        if (base) {
            settings = applySettingsPatch(*base, m_pendingPatch);
            record.userSetting = settings;
        }
        emitState(UserState::success(record, settings));
        co_await syncPendingSettings(userId, generation);
        co_return UserRefreshResult::refreshed;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !fetchIsCurrent(generation, sequence))
        co_return UserRefreshResult::unavailable;
    if (silent) {
        bool offline = isNetworkUnreachable(failure);
        if (!offline)
            offline = co_await isOffline();
        if (!alive || !fetchIsCurrent(generation, sequence))
            co_return UserRefreshResult::unavailable;
        if (offline) {
            user_log::warn(QStringLiteral("UserCubit._fetchUser offline, keep cached user: ") +
                           user_log::describe(failure));
            co_return UserRefreshResult::unavailable;
        }
    }
    emitState(UserState::failure(user_log::describe(failure)));
    co_return UserRefreshResult::unavailable;
}

QCoro::Task<void> UserCubit::waitForQueuedSaves()
{
    const std::shared_ptr<AsyncMutex> queue = m_saveQueue;
    AsyncMutex::Guard turn = co_await queue->lock();
    turn.unlock();
}

bool UserCubit::fetchIsCurrent(quint64 generation, quint64 sequence) const
{
    return !isClosed() && generation == m_accountGeneration && sequence == m_fetchSequence;
}

QCoro::Task<bool> UserCubit::isOffline()
{
    if (m_env.processState && m_env.processState->appOffline())
        co_return true;
    if (!m_env.connectivity)
        co_return false;
    std::exception_ptr failure;
    try {
        const QList<ConnectionKind> kinds = co_await m_env.connectivity->checkConnectivity();
        co_return !ConnectivityMonitor::isConnected(kinds);
    } catch (...) {
        failure = std::current_exception();
    }
    user_log::warn(QStringLiteral("UserCubit._isOffline check failed: ") +
                   user_log::describe(failure));
    co_return false;
}

void UserCubit::emitUserPreservingFeatures(const std::optional<User> &user)
{
    if (isClosed() || !user)
        return;
    const UserStateSuccess *current = state().success();
    if (!current || !current->user || current->user->id != user->id)
        return;
    User next = *user;
    next.userSetting = current->setting;
    emitState(UserState::success(next, current->setting));
}

const UserStateSuccess &UserCubit::requireSuccessState() const
{
    const UserStateSuccess *current = state().success();
    if (!current)
        throw UserException(kNotSignedIn);
    return *current;
}

QCoro::Task<void> UserCubit::updateUserSetting(json::Object patch)
{
    const SettingsSaveResult result = co_await saveSettings(std::move(patch));
    if (result != SettingsSaveResult::synced)
        throw UserException(QStringLiteral("保存设置失败"));
}

QCoro::Task<void> UserCubit::updateUserSettingSilently(json::Object patch)
{
    try {
        co_await saveSettings(std::move(patch));
    } catch (...) {
        // The result is not used.
    }
}

QCoro::Task<void>
UserCubit::setDefaultTranscriptionLanguageIfChanged(std::optional<QString> language)
{
    const UserStateSuccess *current = state().success();
    if (!current)
        co_return;
    const std::optional<QString> stored =
        current->setting ? current->setting->defaultTranscriptionLanguage : std::nullopt;
    if (stored == language)
        co_return;
    json::Object patch;
    patch["defaultTranscriptionLanguage"] =
        language ? json::toValue(*language) : json::Value(nullptr);
    co_await saveSettings(std::move(patch));
}

QCoro::Task<void> UserCubit::saveWordDetailSectionOrder(std::optional<QString> languageKey,
                                                        QStringList order)
{
    if (!languageKey)
        co_return;
    json::Array sections;
    for (const QString &section : order)
        sections.push_back(json::toValue(section));
    json::Object orders;
    orders[keyString(*languageKey)] = std::move(sections);
    json::Object preferences;
    preferences["wordDetailSectionOrders"] = std::move(orders);
    json::Object patch;
    patch["aiPreferences"] = std::move(preferences);
    co_await saveSettings(std::move(patch), SavePolicy::localUntilSynced);
}

QList<SentenceQuickQuestion> UserCubit::currentQuickQuestions() const
{
    const UserStateSuccess *current = state().success();
    if (!current || !current->setting || !current->setting->aiPreferences)
        return {};
    return current->setting->aiPreferences->effectiveSentenceQuickQuestions();
}

QCoro::Task<bool> UserCubit::persistQuickQuestions(QList<SentenceQuickQuestion> items)
{
    json::Array list;
    for (const SentenceQuickQuestion &item : items) {
        json::Object entry;
        entry["question"] = json::toValue(item.question);
        if (item.title)
            entry["title"] = json::toValue(*item.title);
        list.push_back(std::move(entry));
    }
    json::Object preferences;
    preferences["sentenceQuickQuestionItems"] = std::move(list);
    json::Object patch;
    patch["aiPreferences"] = std::move(preferences);
    const SettingsSaveResult result = co_await saveSettings(std::move(patch));
    co_return result == SettingsSaveResult::synced;
}

QCoro::Task<SentenceQuickQuestionSaveResult>
UserCubit::saveSentenceQuickQuestion(std::optional<SentenceQuickQuestion> expected,
                                     std::optional<qsizetype> index, QString question,
                                     QString title)
{
    if (!state().success())
        co_return SentenceQuickQuestionSaveResult::failed;
    SentenceQuickQuestion candidate;
    candidate.question = question.trimmed();
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty())
        candidate.title = trimmedTitle;
    if (!candidate.isValid() || (index && *index < 0))
        co_return SentenceQuickQuestionSaveResult::invalid;
    QList<SentenceQuickQuestion> items = currentQuickQuestions();
    if (index) {
        if (*index >= items.size() || !expected || items[*index] != *expected)
            co_return SentenceQuickQuestionSaveResult::changed;
    } else if (items.size() >= 10) {
        co_return SentenceQuickQuestionSaveResult::limitReached;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if ((!index || i != *index) && items[i].question == candidate.question)
            co_return SentenceQuickQuestionSaveResult::duplicate;
    }
    if (index)
        items[*index] = candidate;
    else
        items.append(candidate);
    std::exception_ptr failure;
    bool saved = false;
    try {
        saved = co_await persistQuickQuestions(items);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return saved && !failure ? SentenceQuickQuestionSaveResult::success
                                : SentenceQuickQuestionSaveResult::failed;
}

QCoro::Task<bool> UserCubit::removeSentenceQuickQuestion(qsizetype index,
                                                         SentenceQuickQuestion expected)
{
    if (!state().success())
        co_return false;
    QList<SentenceQuickQuestion> items = currentQuickQuestions();
    if (index < 0 || index >= items.size() || items[index] != expected)
        co_return false;
    items.removeAt(index);
    std::exception_ptr failure;
    bool saved = false;
    try {
        saved = co_await persistQuickQuestions(items);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return saved && !failure;
}

QCoro::Task<void> UserCubit::updateUserLearningLevel(QString languageCode, qint64 level)
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        requireSuccessState();
        const LearningLanguageLevel stored =
            co_await m_env.users->updateLanguageLevel(languageCode, level);
        alive.throwIfGone();
        const UserStateSuccess &current = requireSuccessState();
        if (current.user) {
            User next = *current.user;
            QList<LearningLanguageLevel> levels =
                next.learningLanguageLevels.value_or(QList<LearningLanguageLevel>{});
            levels.removeIf([&stored](const LearningLanguageLevel &entry) {
                return entry.languageCode == stored.languageCode;
            });
            levels.append(stored);
            next.learningLanguageLevels = levels;
            emitUserPreservingFeatures(next);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        user_log::warn(QStringLiteral("updateUserLearningLevel failed languageCode=") +
                       languageCode + QStringLiteral(" level=") + QString::number(level) +
                       QStringLiteral(" err=") + user_log::describe(failure));
}

QCoro::Task<std::optional<qint64>> UserCubit::fetchStarterEpisode()
{
    std::exception_ptr failure;
    try {
        co_return co_await m_env.users->fetchStarterEpisode();
    } catch (...) {
        failure = std::current_exception();
    }
    user_log::warn(QStringLiteral("fetchStarterEpisode failed: ") + user_log::describe(failure));
    co_return std::nullopt;
}

std::optional<QString> UserCubit::primaryLearningLanguage() const
{
    const UserStateSuccess *current = state().success();
    if (!current || !current->user || !current->user->userSetting ||
        current->user->userSetting->learningLanguageList.isEmpty())
        return std::nullopt;
    const QString first = current->user->userSetting->learningLanguageList.first().trimmed();
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

QCoro::Task<void> UserCubit::clearUser()
{
    const LifetimeToken alive = m_lifetime.token().with(m_env.preferences->lifetime());
    ++m_accountGeneration;
    ++m_settingsEpoch;
    resetSettingsSync();
    co_await awaitCommit(UserStorage(*m_env.preferences).clearUserId());
    alive.throwIfGone();
    m_env.crashReporter->setUser(std::nullopt);
    emitState(UserState::initial());
}

void UserCubit::resetSettingsSync()
{
    m_pendingOwner.reset();
    m_pendingPatch.clear();
    m_latestRevisions.clear();
    m_pendingRevisions.clear();
    m_saveQueue = std::make_shared<AsyncMutex>();
}

UserSettingsState UserCubit::userState() const
{
    UserSettingsState out;
    if (const UserStateSuccess *current = state().success()) {
        out.signedIn = true;
        if (current->user)
            out.user = SignedInUser{current->user->id, current->setting};
    }
    return out;
}

Stream<UserSettingsState> UserCubit::userStates() const
{
    return m_userStates.stream();
}

QCoro::Task<bool> UserCubit::prepareSettings(QString userId, quint64 generation)
{
    if (isClosed() || generation != m_accountGeneration)
        co_return false;
    if (m_pendingOwner != userId) {
        json::Object loaded;
        if (const std::optional<QString> stored =
                m_env.preferences->getString(pendingSettingsKey(userId))) {
            const json::Value value = json::parse(stored->toUtf8());
            if (!value.is_object())
                throw json::TypeError("The stored pending settings are not an object");
            loaded = value.get_object();
        }
        m_pendingPatch = std::move(loaded);
        m_pendingRevisions.clear();
        m_pendingOwner = userId;
    }
    co_return true;
}

bool UserCubit::isSettingsAccount(const QString &userId, quint64 generation) const
{
    if (isClosed() || generation != m_accountGeneration)
        return false;
    const UserStateSuccess *current = state().success();
    return current && current->user && current->user->id == userId;
}

void UserCubit::publishSettings(const UserSetting &setting)
{
    const UserStateSuccess *current = state().success();
    if (isClosed() || !current)
        return;
    const UserSetting applied = applySettingsPatch(setting, m_pendingPatch);
    std::optional<User> user = current->user;
    if (user)
        user->userSetting = applied;
    emitState(UserState::success(user, applied));
}

QCoro::Task<SettingsSaveResult> UserCubit::saveSettings(json::Object patch, SavePolicy policy)
{
    const LifetimeToken alive = m_lifetime.token();
    const UserStateSuccess *current = state().success();
    if (isClosed() || !current || !current->user || current->user->id.isEmpty() ||
        !current->setting)
        co_return SettingsSaveResult::failed;
    const QString userId = current->user->id;
    const quint64 generation = m_accountGeneration;
    const json::Object flat = flattenSettingsPatch(patch);
    const qint64 revision = ++m_revision;
    for (const auto &entry : flat)
        m_latestRevisions.insert(keyText(entry), revision);

    const bool prepared = co_await prepareSettings(userId, generation);
    if (!alive || !prepared || !isSettingsAccount(userId, generation))
        co_return SettingsSaveResult::failed;

    if (policy == SavePolicy::localUntilSynced) {
        for (const auto &entry : flat) {
            const QString key = keyText(entry);
            if (m_latestRevisions.value(key) != revision)
                continue;
            m_pendingPatch[entry.key()] = entry.value();
            m_pendingRevisions.insert(key, revision);
        }
        publishSettings(*state().success()->setting);
        std::exception_ptr failure;
        try {
            co_await persistPendingSettings(userId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive || failure)
            co_return SettingsSaveResult::failed;
    }
    co_return co_await serverStep(userId, generation, flat, revision, policy);
}

QCoro::Task<SettingsSaveResult> UserCubit::serverStep(QString userId, quint64 generation,
                                                      json::Object flat, qint64 revision,
                                                      SavePolicy policy)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::shared_ptr<AsyncMutex> queue = m_saveQueue;
    const AsyncMutex::Guard turn = co_await queue->lock();
    if (!alive || !isSettingsAccount(userId, generation))
        co_return SettingsSaveResult::failed;
    const bool confirmed = policy == SavePolicy::serverConfirmed;
    if (confirmed) {
        for (const auto &entry : flat) {
            if (m_latestRevisions.value(keyText(entry)) != revision)
                co_return SettingsSaveResult::failed;
        }
    }
    const json::Object pendingCopy = m_pendingPatch;
    const QHash<QString, qint64> revisionsCopy = m_pendingRevisions;
    json::Object body = pendingCopy;
    if (confirmed) {
        for (const auto &entry : flat)
            body[entry.key()] = entry.value();
    }
    if (body.empty())
        co_return SettingsSaveResult::synced;

    std::exception_ptr failure;
    try {
        const UserSetting returned = co_await m_env.users->updateSetting(expandSettingsPatch(body));
        if (!alive || !isSettingsAccount(userId, generation))
            co_return SettingsSaveResult::failed;
        if (confirmed) {
            for (const auto &entry : flat) {
                if (!settingsEntryAcknowledged(returned, keyText(entry), entry.value()))
                    co_return SettingsSaveResult::failed;
            }
        }
        for (const auto &entry : pendingCopy) {
            const QString key = keyText(entry);
            const json::Value *now = m_pendingPatch.if_contains(entry.key());
            if (!now || *now != entry.value() ||
                m_pendingRevisions.value(key) != revisionsCopy.value(key))
                continue;
            if (!settingsEntryAcknowledged(returned, key, entry.value()))
                continue;
            m_pendingPatch.erase(entry.key());
            m_pendingRevisions.remove(key);
        }
        co_await persistPendingSettings(userId);
        if (!alive)
            co_return SettingsSaveResult::failed;
        if (!isSettingsAccount(userId, generation))
            co_return SettingsSaveResult::failed;
        ++m_settingsEpoch;
        publishSettings(returned);
        co_return m_pendingPatch.empty() || confirmed ? SettingsSaveResult::synced
                                                      : SettingsSaveResult::pending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return SettingsSaveResult::failed;
    user_log::warn(QStringLiteral("saveSettings failed: ") + user_log::describe(failure));
    co_return !confirmed && isSettingsAccount(userId, generation) ? SettingsSaveResult::pending
                                                                  : SettingsSaveResult::failed;
}

QCoro::Task<void> UserCubit::syncPendingSettings(QString userId, quint64 generation)
{
    if (m_pendingPatch.empty() || !isSettingsAccount(userId, generation))
        co_return;
    co_await serverStep(userId, generation, json::Object(), m_revision,
                        SavePolicy::localUntilSynced);
}

QCoro::Task<void> UserCubit::persistPendingSettings(QString userId)
{
    const LifetimeToken alive = m_lifetime.token().with(m_env.preferences->lifetime());
    const QString text = QString::fromUtf8(json::toText(json::Value(m_pendingPatch)));
    const QString key = pendingSettingsKey(userId);
    PreferencesStore *preferences = m_env.preferences;
    const AsyncMutex::Guard turn = co_await m_persistQueue.lock();
    alive.throwIfGone();
    std::exception_ptr failure;
    try {
        co_await awaitCommit(preferences->setString(key, text));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        user_log::warn(QStringLiteral("persist settings failed: ") + user_log::describe(failure));
        throw std::runtime_error("Could not persist pending settings");
    }
}

// Account operations.

QCoro::Task<void> UserCubit::sendCode(std::function<QCoro::Task<ApiResult<bool>>()> request,
                                      ErrorCallback onError, SuccessCallback onSuccess)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<QString> errorText;
    try {
        const ApiResult<bool> result = co_await request();
        if (result.isFailure())
            errorText = refusalText(result.failure());
        else if (!result.data())
            errorText = QStringLiteral("SMS_SEND_FAILED");
    } catch (...) {
        errorText = user_log::describe(std::current_exception());
    }
    if (!alive)
        co_return;
    if (errorText)
        onError(*errorText);
    else
        onSuccess();
}

QCoro::Task<void> UserCubit::sendBindMobileVerifyCode(QString mobile, ErrorCallback onError,
                                                      SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return sendCode([auth, mobile] { return auth->sendBindMobileVerifyCode(mobile); },
                    std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::sendUnbindMobileVerifyCode(ErrorCallback onError,
                                                        SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return sendCode([auth] { return auth->sendUnbindMobileVerifyCode(); }, std::move(onError),
                    std::move(onSuccess));
}

QCoro::Task<void> UserCubit::sendDeleteAccountVerifyCode(ErrorCallback onError,
                                                         SuccessCallback onSuccess)
{
    UserRepository *users = m_env.users;
    return sendCode([users] { return users->sendDeleteAccountVerifyCode(); }, std::move(onError),
                    std::move(onSuccess));
}

QCoro::Task<void> UserCubit::runUserOperation(Operation operation, ErrorCallback onError,
                                              SuccessCallback onSuccess)
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    OperationAnswer answer;
    try {
        const UserStateSuccess current = requireSuccessState();
        answer = co_await operation(current);
        alive.throwIfGone();
        if (!answer.refusal)
            emitUserPreservingFeatures(answer.user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        const QString text = user_log::describe(failure);
        // A refused unbind leaves the signed-in user as it was.
        if (!isRefusedUnbind(failure) && !isClosed())
            emitState(UserState::failure(text));
        onError(text);
        co_return;
    }
    if (answer.refusal)
        onError(*answer.refusal);
    else
        onSuccess();
}

namespace {

// The answer of an operation whose server result carries the user record.
QCoro::Task<UserCubit::OperationAnswer> userAnswer(QCoro::Task<ApiResult<User>> request)
{
    const ApiResult<User> result = co_await std::move(request);
    UserCubit::OperationAnswer answer;
    if (result.isFailure())
        answer.refusal = refusalText(result.failure());
    else
        answer.user = result.data();
    co_return answer;
}

// The signed-in user with the new account appended; a user without an account list stays as
// it was.
QCoro::Task<UserCubit::OperationAnswer> boundGoogleAnswer(QCoro::Task<ApiResult<Account>> request,
                                                          UserStateSuccess current)
{
    const ApiResult<Account> result = co_await std::move(request);
    UserCubit::OperationAnswer answer;
    if (result.isFailure()) {
        answer.refusal = refusalText(result.failure());
        co_return answer;
    }
    answer.user = current.user;
    if (answer.user && answer.user->accounts)
        answer.user->accounts->append(result.data());
    co_return answer;
}

QCoro::Task<UserCubit::OperationAnswer> thrownUserAnswer(QCoro::Task<User> request)
{
    UserCubit::OperationAnswer answer;
    answer.user = co_await std::move(request);
    co_return answer;
}

} // namespace

QCoro::Task<void> UserCubit::bindMobile(QString code, QString mobile, ErrorCallback onError,
                                        SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth, code, mobile](UserStateSuccess) {
            return userAnswer(auth->bindMobile(mobile, code));
        },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::rebindMobile(QString code, QString mobile, QString oldCode,
                                          ErrorCallback onError, SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth, code, mobile, oldCode](UserStateSuccess) {
            return userAnswer(auth->rebindMobile(oldCode, mobile, code));
        },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::unbindMobile(QString code, ErrorCallback onError,
                                          SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth, code](UserStateSuccess) { return thrownUserAnswer(auth->unbindMobile(code)); },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::bindGoogle(QString token, ErrorCallback onError,
                                        SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth, token](UserStateSuccess current) {
            return boundGoogleAnswer(auth->bindGoogle(token), std::move(current));
        },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::rebindGoogle(QString token, ErrorCallback onError,
                                          SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth, token](UserStateSuccess) { return userAnswer(auth->rebindGoogle(token)); },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::unbindGoogle(ErrorCallback onError, SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth](UserStateSuccess) { return thrownUserAnswer(auth->unbindGoogle()); },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::unbindWechat(ErrorCallback onError, SuccessCallback onSuccess)
{
    AuthRepository *auth = m_env.auth;
    return runUserOperation(
        [auth](UserStateSuccess) { return thrownUserAnswer(auth->unbindWechat()); },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::deleteUser(ErrorCallback onError, SuccessCallback onSuccess,
                                        std::optional<QString> smsCode)
{
    UserRepository *users = m_env.users;
    return runUserOperation(
        [users, smsCode](UserStateSuccess) { return userAnswer(users->deleteAccount(smsCode)); },
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> UserCubit::updateUserProfile(std::optional<PickedFile> avatar,
                                               std::optional<QString> nickname)
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        co_await changeProfile(std::move(avatar), std::move(nickname));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (alive && !isClosed())
            emitState(UserState::failure(user_log::describe(failure)));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> UserCubit::changeProfile(std::optional<PickedFile> avatar,
                                           std::optional<QString> nickname)
{
    const LifetimeToken alive = m_lifetime.token();
    const UserStateSuccess *current = state().success();
    if (!current || !current->user)
        throw UserException(kNotSignedIn);
    User user = *current->user;
    const QString trimmed = nickname.value_or(QString()).trimmed();
    const bool useNickname = !trimmed.isEmpty();
    if (!useNickname && !avatar)
        co_return;
    std::optional<QString> objectKey;
    if (avatar) {
        if (avatar->path.isEmpty())
            throw UserException(QStringLiteral("头像文件路径为空"));
        const QString extension = avatarExtension(avatar->name);
        const StsCredentials credentials = co_await m_env.stsTokens->ensureValid();
        alive.throwIfGone();
        const std::unique_ptr<ObjectStorageClient> client = m_env.objectStorage(credentials);
        const QString key = credentials.buildKey(
            QStringLiteral("avatars/") + QString::number(m_env.clock->now().toMSecsSinceEpoch()) +
            extension);
        co_await client->uploadFile(key, avatar->path);
        alive.throwIfGone();
        objectKey = key;
    }
    std::optional<QString> sentNickname;
    if (useNickname)
        sentNickname = trimmed;
    co_await m_env.users->updateProfile(objectKey, sentNickname);
    alive.throwIfGone();
    if (const UserStateSuccess *now = state().success(); now && now->user)
        user = *now->user;
    if (useNickname)
        user.nickname = trimmed;
    if (objectKey)
        user.avatar = objectKey;
    emitUserPreservingFeatures(user);
}

QString contentLanguage(const UserState &state)
{
    const UserStateSuccess *success = state.success();
    if (!success || !success->setting)
        return QString();
    return success->setting->nativeLanguage;
}

} // namespace velmo
