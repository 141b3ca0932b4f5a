#pragma once

// The application's end of one of the engine's method channels.

#include "core/services/platform_method_channel.h"

#include <velmo_engine/method_channel.h>

namespace velmo {

class EngineMethodChannel final : public PlatformMethodChannel
{
public:
    // The messenger must outlive the channel.
    EngineMethodChannel(engine::BinaryMessenger *messenger, QString name);

    QString name() const override { return m_channel.name(); }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;
    void setMethodCallHandler(CallHandler handler) override;

private:
    engine::MethodChannel m_channel;
};

} // namespace velmo
