#pragma once

// The state holders the player shell provides to the learning player and its sentence editor, in
// this order: the learning configuration, the sentence understanding, the player itself, its sleep
// timer, the translation and the expressions. Each is created on its first read (a later holder's
// creation may read the earlier ones and the scopes around the shell), and all live as long as the
// player shell's entry stands in the main shell's stack: moving between the player and its child
// keeps them, and so do pages pushed over the player; the entry leaving (a pop, or a go to a
// location outside the shell) closes them, last created first.
//
// The holders' types belong to the features; the recipe takes one creation function (and an
// optional close step) per holder, in order, and gives the router the shell's scope factory:
//
//     PlayerShellScopeRecipe recipe;
//     recipe.add<LearningConfigCubit>(PlayerShellHolder::learningConfig, create, close);
//     ...                                              // the other five, in order
//     options.scopes[ScopeKind::playerShell] = recipe.factory();

#include "core/router/router.h"
#include "core/scope/provider_scope.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>

namespace velmo {

enum class PlayerShellHolder {
    learningConfig,
    sentenceUnderstanding,
    player,
    sleepTimer,
    translate,
    expression,
};
inline constexpr std::size_t kPlayerShellHolderCount = 6;

QString playerShellHolderName(PlayerShellHolder holder);

class PlayerShellScopeRecipe
{
public:
    // Adds the next holder; throws std::logic_error when it is not the next one in order.
    template<typename T>
    PlayerShellScopeRecipe &add(PlayerShellHolder holder, ProviderScope::Create<T> create,
                                ProviderScope::Close<T> close = {})
    {
        checkNext(holder);
        m_entries[m_count++] = [create = std::move(create), close = std::move(close)](
                                   ProviderScope &scope) { scope.lazy<T>(create, close); };
        return *this;
    }

    // The scope factory of the player shell; throws std::logic_error unless all six holders were
    // added.
    RouteScopeFactory factory() const;

private:
    void checkNext(PlayerShellHolder holder) const;

    std::array<std::function<void(ProviderScope &)>, kPlayerShellHolderCount> m_entries;
    std::size_t m_count = 0;
};

} // namespace velmo
