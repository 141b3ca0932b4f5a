#include "features/player/services/player_loop_binding.h"

#include "features/player/cubit/learning_config_cubit.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

namespace velmo {

PlayerLoopBinding::PlayerLoopBinding(LearningConfigCubit &learning, RuvuzizUviruvCubit &session,
                                     Clock &clock, std::function<bool()> isPageShown)
    : m_learning(learning)
    , m_session(session)
    , m_clock(clock)
    , m_isPageShown(std::move(isPageShown))
{}

PlayerLoopBinding::~PlayerLoopBinding() = default;

bool PlayerLoopBinding::start()
{
    stop();
    TPlayerAdapter *adapter = m_session.activeAdapter();
    if (!adapter)
        return false;
    RuvuzizUviruvCubit *session = &m_session;
    std::optional<QString> transcriptId;
    if (const auto *open = std::get_if<RuvuzizUviruvSuccessState>(&m_session.state())) {
        if (open->transcript)
            transcriptId = QString::number(open->transcript->id);
    }
    m_learning.startPlayLoop(
        adapter,
        [session] {
            if (const auto *open = std::get_if<RuvuzizUviruvSuccessState>(&session->state())) {
                if (open->sentences)
                    return *open->sentences;
            }
            return QList<Sentence>();
        },
        [this] { scheduleResume(); },
        [session] { session->runControlAction([session] { return session->pause(); }, false); },
        [session](MediaDuration position) { return session->seek(position); },
        [session](qint64 segmentId) { session->completeSegment(segmentId); },
        std::move(transcriptId));
    // The session's background hand-off keeps a loop pause going and catches it up on return.
    LearningConfigCubit *learning = &m_learning;
    m_session.countdownActiveCheck = [learning] {
        return learning->isSingleSentenceCountdownActive();
    };
    m_session.countdownBackgroundHold = [learning] {
        learning->holdSingleSentenceCountdownForBackground();
    };
    m_session.countdownResync = [learning] { learning->resyncSingleSentenceCountdown(); };
    return true;
}

void PlayerLoopBinding::stop()
{
    m_resumes.clear();
    m_session.countdownActiveCheck = nullptr;
    m_session.countdownBackgroundHold = nullptr;
    m_session.countdownResync = nullptr;
    m_learning.stopPlayLoop();
}

void PlayerLoopBinding::scheduleResume()
{
    m_session.recordControlDiagnostic(QStringLiteral("loop_resume_scheduled"));
    const int pauseRequests = m_session.pauseRequestCount();
    const quint64 generation = m_session.playerGeneration();
    m_resumes.push_back(m_clock.schedule(kResumeDelay, [this, pauseRequests, generation] {
        if (m_session.pauseRequestCount() != pauseRequests ||
            m_session.playerGeneration() != generation || !m_isPageShown()) {
            return;
        }
        m_session.recordControlDiagnostic(QStringLiteral("loop_resume_fired"));
        RuvuzizUviruvCubit *session = &m_session;
        session->runControlAction([session] { return session->play(); });
    }));
}

} // namespace velmo
