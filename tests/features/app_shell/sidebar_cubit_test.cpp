#include "features/app_shell/sidebar_cubit.h"

#include "shared/storage/persisted_state_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <optional>
#include <ostream>

namespace velmo {

void PrintTo(const SidebarState &state, std::ostream *out)
{
    *out << toString(state).toStdString();
}

namespace {

class SidebarCubitTest : public ::testing::Test
{
protected:
    std::optional<SidebarState> stored() const
    {
        const std::optional<QByteArray> text = store->read(SidebarCubit::storageKey());
        if (!text)
            return std::nullopt;
        return SidebarState::fromJson(json::parse(*text));
    }

    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
};

TEST_F(SidebarCubitTest, FirstRunStartsOpenAt220AndWritesItBack)
{
    SidebarCubit cubit(*store);
    EXPECT_EQ(cubit.state(), (SidebarState{true, 220.0}));
    EXPECT_EQ(stored(), (SidebarState{true, 220.0}));
}

TEST_F(SidebarCubitTest, RestoresStoredRecords)
{
    struct Case
    {
        const char *record;
        SidebarState expected;
        // The text the store holds afterwards, when it is rewritten.
        const char *rewritten;
    };
    const Case cases[] = {
        {R"({"open": false})", {false, 220.0}, nullptr},
        {R"({"open": null, "width": null})", {true, 220.0}, nullptr},
        {R"({"open": true, "width": 310})", {true, 310.0}, nullptr},
        // A stored width is used as stored, even outside the drag limits.
        {R"({"width": 500.5})", {true, 500.5}, nullptr},
        // A member of another type: the default state replaces the record at once.
        {R"({"open": "yes", "width": 300})", {true, 220.0}, R"({"open":true,"width":220.0})"},
        {R"([1, 2])", {true, 220.0}, R"({"open":true,"width":220.0})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        store->write(SidebarCubit::storageKey(), QByteArray(c.record));
        SidebarCubit cubit(*store);
        EXPECT_EQ(cubit.state(), c.expected);
        if (c.rewritten) {
            EXPECT_EQ(store->read(SidebarCubit::storageKey()), QByteArray(c.rewritten));
        }
        cubit.close();
    }
}

TEST_F(SidebarCubitTest, SetWidthClampsAndPublishesOnlyChanges)
{
    SidebarCubit cubit(*store);
    QSignalSpy published(&cubit, &CubitBase::stateChanged);

    cubit.setWidth(220.0 + 0.0);
    EXPECT_EQ(published.count(), 0);

    cubit.setWidth(220.0 + 300.0);
    EXPECT_EQ(cubit.state().width, 420.0);
    cubit.setWidth(cubit.state().width + 50.0);
    EXPECT_EQ(published.count(), 1);

    cubit.setWidth(420.0 - 500.0);
    EXPECT_EQ(cubit.state().width, 220.0);
    cubit.setWidth(260.5);
    EXPECT_EQ(cubit.state(), (SidebarState{true, 260.5}));
    EXPECT_EQ(published.count(), 3);
}

TEST_F(SidebarCubitTest, ToggleKeepsTheWidthAndBothSurviveARestart)
{
    {
        SidebarCubit cubit(*store);
        cubit.setWidth(300.0);
        cubit.toggle();
        EXPECT_EQ(cubit.state(), (SidebarState{false, 300.0}));
        cubit.close();
    }
    SidebarCubit restarted(*store);
    EXPECT_EQ(restarted.state(), (SidebarState{false, 300.0}));
    restarted.toggle();
    EXPECT_EQ(restarted.state(), (SidebarState{true, 300.0}));
    EXPECT_EQ(stored(), (SidebarState{true, 300.0}));
}

} // namespace
} // namespace velmo
