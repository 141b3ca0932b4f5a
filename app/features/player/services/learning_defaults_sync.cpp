#include "features/player/services/learning_defaults_sync.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace velmo {

namespace learning_defaults_sync_detail {

// Fields that are always sent together: one of a group changing sends the whole group.
constexpr std::array<std::array<std::string_view, 2>, 3> kFieldGroups{{
    {"showSubtitle", "subtitleDisplayMode"},
    {"sentenceHighlightMode", "japaneseChunkFocus"},
    {"subtitleHighlightColor", "subtitleHighlightCustomColor"},
}};

// The fields of the payload that the baseline lacks or holds with another value, with their
// groups completed, in the payload's order.
json::Object changedFields(const json::Object &payload, const json::Object &baseline)
{
    QSet<QString> changed;
    for (const auto &field : payload) {
        const json::Value *known = baseline.if_contains(field.key());
        if (known == nullptr || *known != field.value())
            changed.insert(json::toQString(field.key()));
    }
    for (const auto &group : kFieldGroups) {
        const bool anyChanged = std::any_of(group.begin(), group.end(), [&](std::string_view key) {
            return changed.contains(json::toQString(key));
        });
        if (anyChanged) {
            for (std::string_view key : group)
                changed.insert(json::toQString(key));
        }
    }
    json::Object changes;
    for (const auto &field : payload) {
        if (changed.contains(json::toQString(field.key())))
            changes[field.key()] = field.value();
    }
    return changes;
}

// The server's record as JSON, keeping each field it sent (even as null) or that holds a value.
json::Object serverBaseline(const LearningDefaults &defaults)
{
    json::Object baseline;
    for (const auto &field : defaults.toJson()) {
        if (!field.value().is_null() || defaults.presentKeys.contains(json::toQString(field.key())))
            baseline[field.key()] = field.value();
    }
    return baseline;
}

} // namespace learning_defaults_sync_detail

using namespace learning_defaults_sync_detail;

LearningDefaultsSync::LearningDefaultsSync(PayloadBuilder payload, ReadyCheck isReady, Apply apply,
                                           UserSettingsSource &user, Clock &clock)
    : m_payload(std::move(payload))
    , m_isReady(std::move(isReady))
    , m_apply(std::move(apply))
    , m_user(user)
    , m_clock(clock)
{}

LearningDefaultsSync::~LearningDefaultsSync() = default;

void LearningDefaultsSync::subscribe()
{
    handle(m_user.userState());
    m_subscription =
        m_user.userStates().listen([this](const UserSettingsState &state) { handle(state); });
}

std::optional<QString> LearningDefaultsSync::signedInUserId() const
{
    const UserSettingsState state = m_user.userState();
    if (!state.signedIn || !state.user)
        return std::nullopt;
    return state.user->id;
}

void LearningDefaultsSync::resetTimer()
{
    m_timer.reset();
}

void LearningDefaultsSync::handle(const UserSettingsState &state)
{
    if (m_disposed || !m_isReady())
        return;
    if (!state.signedIn) {
        resetTimer();
        m_scheduledUserId.reset();
        m_currentUserId.reset();
        ++m_generation;
        return;
    }
    // A user's record is taken once per sign-in; later states of the same user (the echoes of
    // this sync's own uploads among them) change nothing.
    if (!state.user || state.user->id == m_currentUserId)
        return;
    resetTimer();
    m_scheduledUserId.reset();
    ++m_generation;
    m_baseline.clear();
    ++m_baselineVersion;
    m_currentUserId = state.user->id;

    const std::optional<UserSetting> &setting = state.user->setting;
    if (!setting || !setting->learningDefaults) {
        // The account has no defaults yet: it gets the device's.
        scheduleServerSave();
        return;
    }
    m_baseline = serverBaseline(*setting->learningDefaults);
    ++m_baselineVersion;
    startApply(*setting->learningDefaults);
}

void LearningDefaultsSync::startApply(LearningDefaults defaults)
{
    auto pending = std::make_shared<PendingApply>();
    pending->done = false;
    m_pendingApply = pending;
    runApply(pending, m_apply(std::move(defaults)));
}

QCoro::Task<void> LearningDefaultsSync::runApply(std::shared_ptr<PendingApply> pending,
                                                 QCoro::Task<void> apply)
{
    try {
        co_await std::move(apply);
    } catch (...) {
        // The holder reports its own failures; the uploads only wait for the end.
    }
    pending->done = true;
    pending->finished.notifyAll();
}

void LearningDefaultsSync::scheduleServerSave()
{
    if (m_disposed)
        return;
    resetTimer();
    m_scheduledUserId = signedInUserId();
    m_timer = m_clock.schedule(kUploadDelay, [this] { upload(); });
}

void LearningDefaultsSync::dispose()
{
    if (m_timer && m_timer->isActive()) {
        resetTimer();
        upload();
    }
    resetTimer();
    m_disposed = true;
    m_subscription.cancel();
}

QCoro::Task<void> LearningDefaultsSync::upload()
{
    const std::optional<QString> userId = signedInUserId();
    if (m_disposed || !userId || userId != m_scheduledUserId)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const quint64 generation = m_generation;
    // Values the pending apply writes are the server's own and must not be sent back as changes.
    const std::shared_ptr<PendingApply> pending = m_pendingApply;
    while (!pending->done)
        co_await pending->finished.wait();
    if (!alive || generation != m_generation || signedInUserId() != userId)
        co_return;

    json::Object payload = m_payload();
    json::Object changes = changedFields(payload, m_baseline);
    if (changes.empty())
        co_return;
    // Later changes are measured against what is being sent.
    json::Object previous = std::exchange(m_baseline, std::move(payload));
    const quint64 version = ++m_baselineVersion;

    json::Object patch;
    patch["learningDefaults"] = std::move(changes);
    UserSettingsSource &user = m_user;
    bool failed = false;
    try {
        failed = co_await user.saveSettings(std::move(patch), SavePolicy::localUntilSynced) ==
                 SettingsSaveResult::failed;
    } catch (...) {
        failed = true;
    }
    if (!alive || !failed)
        co_return;
    // The fields go again with the next upload, unless newer work replaced the baseline.
    if (generation == m_generation && version == m_baselineVersion)
        m_baseline = std::move(previous);
}

} // namespace velmo
