#pragma once

// Adapters of the tests' own for the adapter interface: a plain one that completes every command,
// and one that stands for the embedded YouTube web player at the control boundary.

#include "core/player/adapter/t_player_adapter.h"

#include <QStringList>
#include <QWidget>

#include <exception>

namespace velmo::testing {

class FakeAdapter : public TPlayerAdapter
{
public:
    QCoro::Task<void> init(QString) override { co_return; }
    QWidget *build(QWidget *parent) override { return new QWidget(parent); }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> seek(MediaDuration) override { co_return; }
    QCoro::Task<void> setRate(double) override { co_return; }
    void dispose() override { disposed = true; }
    bool isDisposed() const override { return disposed; }
    TPlayerStream stream() const override { return {}; }
    TPlayerState state() const override { return {}; }
    std::optional<QString> currentError() const override { return error; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return duration; }
    const ValueNotifier<bool> &isReadyListenable() const override { return ready; }

    bool disposed = false;
    std::optional<QString> error;
    ValueNotifier<MediaDuration> position{MediaDuration(0)};
    ValueNotifier<MediaDuration> duration{MediaDuration(0)};
    ValueNotifier<bool> ready{false};
};

class FakeYoutubeWebAdapter final : public FakeAdapter, public YoutubeWebPlayerControl
{
public:
    void reportControlFailure(std::exception_ptr failure, QString) override
    {
        reported.append(failure);
    }
    QList<std::exception_ptr> reported;
};

} // namespace velmo::testing
