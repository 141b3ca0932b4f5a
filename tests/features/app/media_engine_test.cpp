#include "features/app/media_engine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace velmo {
namespace {

TEST(MediaEngine, StartsWithTheCNumberFormat)
{
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C.UTF-8"), nullptr);
    EXPECT_NO_THROW(initializeMediaEngine());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

} // namespace
} // namespace velmo
