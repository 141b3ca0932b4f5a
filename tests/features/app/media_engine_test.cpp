#include "features/app/media_engine.h"

#include <gtest/gtest.h>

#include <clocale>

namespace velmo {
namespace {

TEST(MediaEngine, StartsWithTheCNumberFormat)
{
    // Another number format first, where the system has one by that name.
    if (!std::setlocale(LC_NUMERIC, "C.UTF-8"))
        std::setlocale(LC_NUMERIC, ".UTF-8");
    EXPECT_NO_THROW(initializeMediaEngine());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

} // namespace
} // namespace velmo
