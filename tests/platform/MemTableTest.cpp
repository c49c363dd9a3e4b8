/*
 * Tests for TMemTable, a table of typed fields kept in memory. SetUp defines the fields before
 * each test, because rows can only be appended once fields exist. Add appends a row and fills both
 * fields through the row index that Append returns. Column reads one field from every row as text,
 * so integer and text columns compare the same way. The tests cover opening on the first append,
 * conversion of text into integers, byte limits on strings, stable sorting, Locate, FirstRows
 * clipping, errors for unknown names and rows, redefining fields, and counted disabling of
 * controls.
 */
#include "platform/MemTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korim {
namespace {

// A table of "ID" (integer) and "name" (string of 6 bytes) holding the rows given.
class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Field names are matched ignoring ASCII case, so a later AddField of "NAME" clashes with
        // "name".
        table.AddField("ID", TFieldType::ftInteger);
        // The 6-byte limit on "name" is what the cut checks in the first test depend on.
        table.AddField("name", TFieldType::ftString, 6);
    }
    void Add(int id, const std::string& name) {
        // Append returns the index of the new row, and the setters address that row by it.
        const int row = table.Append();
        table.SetInteger(row, "ID", id);
        table.SetString(row, "name", name);
    }
    std::vector<std::string> Column(const char* field) const {
        std::vector<std::string> values;
        for (int r = 0; r < table.RecordCount(); ++r)
            values.push_back(table.AsString(r, field));
        return values;
    }

    TMemTable table;
};

TEST_F(MemTableTest, AppendOpensAndFieldsKeepTheirKind) {
    EXPECT_FALSE(table.Active());
    // The table starts inactive, and the first Append opens it.
    const int row = table.Append();
    EXPECT_TRUE(table.Active());
    // Rows count from zero.
    EXPECT_EQ(row, 0);
    // A fresh row: empty texts, zero integers.
    EXPECT_EQ(table.AsString(0, "name"), "");
    EXPECT_EQ(table.AsString(0, "id"), "0"); // names ignore ASCII case

    // Text put into an integer field is converted, and the surrounding blanks are accepted, so the
    // field reads 42.
    table.SetString(0, "ID", " 42 ");
    EXPECT_EQ(table.AsInteger(0, "ID"), 42);
    // "1x" does not convert, and the field reads back "0" rather than keeping the earlier 42.
    table.SetString(0, "ID", "1x");
    EXPECT_EQ(table.AsString(0, "ID"), "0");
    // Six bytes: the third double-byte character would be cut in half.
    table.SetString(0, "name", "甲乙丙丁");
    // The four characters take eight bytes, and only the first six are kept.
    EXPECT_EQ(table.AsString(0, "name"), "甲乙丙");
    // Two ASCII bytes and two double-byte characters fill the six bytes exactly, so the third
    // character is dropped whole.
    table.SetString(0, "name", "ab甲乙丙");
    EXPECT_EQ(table.AsString(0, "name"), "ab甲乙");
}

TEST_F(MemTableTest, SortsIntegersByValueAndTextsByTheListOrder) {
    Add(10, "b");
    Add(9, "B");
    Add(100, "a");
    Add(9, "c");
    // Numeric comparison puts 10 before 100. The two rows with ID 9 keep their append order, B
    // before c.
    table.Sort("ID");
    EXPECT_EQ(Column("ID"), (std::vector<std::string>{"9", "9", "10", "100"}));
    EXPECT_EQ(Column("name"), (std::vector<std::string>{"B", "c", "b", "a"})); // stable
    // The true argument sorts descending, and the equal IDs still keep B before c from the
    // previous order.
    table.Sort("ID", true);
    EXPECT_EQ(Column("ID"), (std::vector<std::string>{"100", "10", "9", "9"}));
    EXPECT_EQ(Column("name"), (std::vector<std::string>{"a", "b", "B", "c"}));
    table.Sort("name");
    // "b" and "B" compare equal and keep their order.
    EXPECT_EQ(Column("name"), (std::vector<std::string>{"a", "b", "B", "c"}));
}

// Locate returns the first matching row, or -1 when nothing matches.
TEST_F(MemTableTest, LocateFindsTheFirstMatchingRow) {
    Add(7, "Ab");
    Add(3, "ab");
    Add(7, "cd");
    struct Case {
        const char* field;
        const char* value;
        bool ignoreCase;
        int row;
    };
    // On the integer field the value is converted first, so " 3" and "07" match while "1x" and ""
    // match nothing. On the text field the comparison is exact unless ignoreCase is set, which
    // lets row 0 "Ab" win.
    const std::vector<Case> cases = {
        {"ID", "7", false, 0},    {"ID", " 3", false, 1},  {"ID", "07", false, 0},
        {"ID", "8", false, -1},   {"ID", "1x", false, -1}, {"ID", "", false, -1},
        {"name", "ab", false, 1}, {"name", "ab", true, 0}, {"name", "AB", false, -1},
        {"name", "", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Locate(c.field, c.value, c.ignoreCase), c.row)
            << c.field << " " << c.value << " " << c.ignoreCase;
}

TEST_F(MemTableTest, FirstRowsStopAtTheTable) {
    for (int i = 1; i <= 12; ++i)
        Add(i, "n" + std::to_string(i));
    // FirstRows gives up to n rows, each as the texts of its fields in field order.
    const auto ten = table.FirstRows(10);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[9], (std::vector<std::string>{"10", "n10"}));
    // Asking for more rows than exist yields all 12, and a negative count yields none.
    EXPECT_EQ(table.FirstRows(20).size(), 12u);
    EXPECT_TRUE(table.FirstRows(-1).empty());
}

TEST_F(MemTableTest, RedefiningDropsRowsAndUnknownNamesAreErrors) {
    Add(1, "a");
    // An unknown field name throws invalid_argument, while a row outside 0..RecordCount-1 throws
    // out_of_range.
    EXPECT_THROW(table.AsString(0, "nope"), std::invalid_argument);
    EXPECT_THROW(table.AsString(1, "ID"), std::out_of_range);
    EXPECT_THROW(table.SetString(-1, "ID", "1"), std::out_of_range);
    EXPECT_THROW(table.AddField("NAME", TFieldType::ftString), std::invalid_argument);

    // Close drops the rows but keeps the fields, so Add still works afterwards.
    table.Close();
    EXPECT_EQ(table.RecordCount(), 0);
    Add(2, "b");
    // ClearFields removes the rows, the field definitions and the open state together.
    table.ClearFields();
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldIndex("ID"), -1);
}

// Disable and enable calls are counted: two disables need two enables, and an extra enable leaves
// the count at zero, so one disable takes effect again.
TEST_F(MemTableTest, ControlBracketsNest) {
    table.DisableControls();
    table.DisableControls();
    table.EnableControls();
    EXPECT_TRUE(table.ControlsDisabled());
    table.EnableControls();
    table.EnableControls(); // one too many changes nothing
    EXPECT_FALSE(table.ControlsDisabled());
    table.DisableControls();
    EXPECT_TRUE(table.ControlsDisabled());
}

} // namespace
} // namespace korim
