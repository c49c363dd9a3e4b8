#include "platform/SettingsRegistry.h"

#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korim {
namespace {

// Settings of the kinds the layers define, declared here as a layer would:
// being defined is all it takes for a snapshot to cover them.
AtomicSetting<int> Count{7};
AtomicSetting<bool> Flag{false};
GuardedSetting<std::string> Text{std::string("start")};
GuardedSetting<TStringList> Lines;
GuardedSetting<std::optional<int>> Maybe;

TEST(SettingsRegistry, RestorePutsBackWhatTheSnapshotSaw) {
    const SettingsRegistry::Saved saved = SettingsRegistry::Snapshot();
    Count = 8;
    Flag = true;
    Text.Set("changed");
    Lines.Update([](TStringList& list) { list.Add("line"); });
    Maybe.Set(3);

    SettingsRegistry::Restore(saved);
    EXPECT_EQ(Count, 7);
    EXPECT_FALSE(Flag);
    EXPECT_EQ(Text.Get(), "start");
    EXPECT_EQ(Lines.Get().Count(), 0);
    EXPECT_FALSE(Maybe.Get());
}

TEST(SettingsRegistry, EachSnapshotKeepsItsOwnMoment) {
    const SettingsRegistry::Saved outer = SettingsRegistry::Snapshot();
    Count = 1;
    const SettingsRegistry::Saved inner = SettingsRegistry::Snapshot();
    Count = 2;
    SettingsRegistry::Restore(inner);
    EXPECT_EQ(Count, 1);
    // A snapshot can be restored again, after later changes.
    Count = 3;
    SettingsRegistry::Restore(inner);
    EXPECT_EQ(Count, 1);
    SettingsRegistry::Restore(outer);
    EXPECT_EQ(Count, 7);
}

} // namespace
} // namespace korim
