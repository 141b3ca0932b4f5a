#include "core/router/player_shell_scope.h"

#include <memory>

namespace velmo {

QString playerShellHolderName(PlayerShellHolder holder)
{
    switch (holder) {
    case PlayerShellHolder::learningConfig:
        return QStringLiteral("LearningConfigCubit");
    case PlayerShellHolder::sentenceUnderstanding:
        return QStringLiteral("SentenceUnderstandingCubit");
    case PlayerShellHolder::player:
        return QStringLiteral("RuvuzizUviruvCubit");
    case PlayerShellHolder::sleepTimer:
        return QStringLiteral("RuvuzizUviruvSleepTimerCubit");
    case PlayerShellHolder::translate:
        return QStringLiteral("TranslateCubit");
    case PlayerShellHolder::expression:
        return QStringLiteral("ExpressionCubit");
    }
    return QString();
}

void PlayerShellScopeRecipe::checkNext(PlayerShellHolder holder) const
{
    if (m_count >= kPlayerShellHolderCount || static_cast<std::size_t>(holder) != m_count)
        throw std::logic_error("the player shell's holder " +
                               playerShellHolderName(holder).toStdString() +
                               " is not the next one in order");
}

RouteScopeFactory PlayerShellScopeRecipe::factory() const
{
    if (m_count != kPlayerShellHolderCount)
        throw std::logic_error("the player shell's recipe lacks holders");
    return [entries = m_entries](const RouteScopeRequest &request) {
        auto scope = std::make_unique<ProviderScope>(request.outer);
        for (const auto &entry : entries)
            entry(*scope);
        return scope;
    };
}

} // namespace velmo
