/*
 * Checks that list indexes map to database and field service codes, and that indexes outside the
 * list map to empty codes.
 */
#include "app/NoveltyCodes.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

TEST(NoveltyCodesTest, ListIndexesMapToServiceCodesAndOthersToNothing) {
    const struct {
        int index;
        const char* database;
        const char* field;
    } cases[] = {
        {-1, "", ""},   {0, "204", "200"}, {1, "102", "620"}, {2, "103", "600"}, {3, "104", ""},
        {4, "200", ""}, {5, "203", ""},    {6, "201", ""},    {7, "202", ""},    {8, "", ""},
    };
    // Each row checks both mappings; -1 and 8 give empty codes for both, and only indexes 0 to 2
    // have a field code.
    for (const auto& c : cases) {
        EXPECT_EQ(DatabaseIndexToCode(c.index), c.database) << c.index;
        EXPECT_EQ(FieldIndexToCode(c.index), c.field) << c.index;
    }
}

} // namespace
} // namespace korim
