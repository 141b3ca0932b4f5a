#pragma once

// The notices over real parts: a client on the loopback server (no retries), a preferences file
// in a temporary folder, a shown window with its toast host on the fake clock, and the product
// events recorded.

#include "core/api_client/api_test_support.h"
#include "core/widgets/button.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/toast/toast_host.h"
#include "core/widgets/toast/toast_widgets.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/storage/preferences_store.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <utility>

namespace velmo::testing {

struct CapturedEvent
{
    QString name;
    json::Object properties;
};

class NoticesFixture : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientSettings noRetries = settings();
        noRetries.retryDelays.clear();
        client = std::make_unique<ApiClient>(std::move(noRetries));
        preferences = PreferencesStore::open(folder.filePath(QStringLiteral("preferences.json")));
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        ToastHost::install(*window, clock);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ProductEventCapture capture()
    {
        return [this](QString event, json::Object properties) -> QCoro::Task<void> {
            events.append({std::move(event), std::move(properties)});
            co_return;
        };
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const CapturedEvent &event : events)
            names.append(event.name);
        return names;
    }

    // The dialog of that type open in the window, once it is there.
    template<typename Dialog>
    Dialog *waitForDialog()
    {
        Dialog *found = nullptr;
        waitUntil([&] { return (found = window->findChild<Dialog *>()) != nullptr; });
        return found;
    }

    static void click(Button *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isPressable());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    int openPopups() const
    {
        const PopupLayer *layer = PopupLayer::find(window.get());
        return layer ? int(layer->routes().size()) : 0;
    }

    QStringList errorToasts() const
    {
        QStringList titles;
        for (const NotificationToast *toast : ToastHost::find(window.get())->notifications())
            titles.append(toast->title());
        return titles;
    }

    QTemporaryDir folder;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<QWidget> window;
    QList<CapturedEvent> events;
};

} // namespace velmo::testing
