#include "core/services/device_info_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

using velmo::DeviceInfoService;
using velmo::DeviceMetadata;

TEST(DeviceInfoService, ResolvesOnceAndReturnsTheSameObject)
{
    DeviceInfoService service;
    const auto first = service.getDeviceMetadata();
    EXPECT_EQ(first.get(), service.getDeviceMetadata().get());
    EXPECT_EQ(first->deviceType, QStringLiteral("desktop"));
    EXPECT_EQ(first->platform, QStringLiteral("windows"));
    // No display version on this system: the text keeps its trailing space.
    EXPECT_EQ(first->osVersion, QStringLiteral("Windows "));
    EXPECT_FALSE(first->deviceName.isEmpty());
}

TEST(DeviceInfoService, AFailedFirstResolutionIsTriedAgain)
{
    int calls = 0;
    DeviceInfoService service([&calls]() -> DeviceMetadata {
        if (++calls == 1)
            throw std::runtime_error("device information unavailable");
        return {QStringLiteral("pc"), QStringLiteral("desktop"), QStringLiteral("windows"),
                QStringLiteral("Windows 23H2")};
    });
    EXPECT_THROW(service.getDeviceMetadata(), std::runtime_error);
    EXPECT_EQ(service.getDeviceMetadata()->osVersion, QStringLiteral("Windows 23H2"));
    service.getDeviceMetadata();
    EXPECT_EQ(calls, 2);
}
