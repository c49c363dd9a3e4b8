/*
 * Checks that the novelty database and field lists agree with each other. List indexes map to
 * service codes, and the form's items, the code list, the captions, the tick texts and the Word
 * report's database list all follow the NoveltyDatabases table entry by entry.
 */
#include "client/NoveltyCodes.h"
#include "client/NoveltyFormChecks.h"
#include "client/NoveltyWizard.h"
#include "reportengine/novelty/NoveltyDatabases.h"
#include "reportengine/novelty/NoveltyHtmlReport.h"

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
    for (const auto& c : cases) {
        EXPECT_EQ(DatabaseIndexToCode(c.index), c.database) << c.index;
        EXPECT_EQ(FieldIndexToCode(c.index), c.field) << c.index;
    }
}

// The scope lists of the form and the wizard, the wizard's database list for
// the Word report and the HTML report all read the one table of databases.
TEST(NoveltyCodesTest, EveryListReadsTheOneDatabaseTable) {
    const std::vector<std::string> formItems = NoveltyDatabaseItems();
    ASSERT_EQ(formItems.size(), NoveltyDatabases.size());
    EXPECT_EQ(NoveltyDatabaseCodes().size(), NoveltyDatabases.size());
    for (size_t i = 0; i < NoveltyDatabases.size(); ++i) {
        const NoveltyDatabase& database = NoveltyDatabases[i];
        SCOPED_TRACE(database.code);
        EXPECT_EQ(DatabaseIndexToCode(static_cast<int>(i)), database.code);
        EXPECT_EQ(NoveltyDatabaseCodes()[i], database.code);
        EXPECT_EQ(NoveltyDatabaseCaption(database.code), database.caption);
        EXPECT_EQ(formItems[i], database.caption);
        std::vector<bool> one(NoveltyDatabases.size(), false);
        one[i] = true;
        EXPECT_EQ(TickedDatabaseText(one), database.caption);
        // rfind at position 0 tests that the list text starts with the long caption, and the
        // database's first year must appear in that text.
        EXPECT_EQ(BuildDatabaseListText({database.code}, 2026).rfind(database.longCaption, 0), 0u);
        EXPECT_NE(BuildDatabaseListText({database.code}, 2026).find(database.firstYear),
                  std::string::npos);
    }
}

} // namespace
} // namespace korim
