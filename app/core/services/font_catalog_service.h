#pragma once

// The catalog of the fonts the player offers for subtitles. Start-up starts loading it without
// waiting; screens that list fonts wait for the same load.

#include "core/async/async_event.h"

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velmo {

class FontCatalogService
{
public:
    virtual ~FontCatalogService() = default;
    // Loads the catalog once per run: the first call starts the load, every later call shares
    // it, also after it ended. A failing load is caught inside and never fails the caller.
    virtual QCoro::Task<void> ensureLoaded() = 0;
};

// Runs its load the first time it is asked and shares it from then on. A load that throws is
// logged under "FontCatalogService" and ends the load like a successful one.
class OnceFontCatalogService final : public FontCatalogService
{
public:
    using Load = std::function<QCoro::Task<void>()>;

    // Without a load the catalog is the built-in one: the load ends at once.
    explicit OnceFontCatalogService(Load load);

    QCoro::Task<void> ensureLoaded() override;
    bool isLoaded() const { return m_state->settled; }

private:
    // Shared with the load and its waiters, which may outlive the service.
    struct State
    {
        bool started = false;
        bool settled = false;
        AsyncEvent done;
    };

    static QCoro::Task<void> runLoad(std::shared_ptr<State> state, Load load);

    Load m_load;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace velmo
