/*
 * Covers the helpers that turn service replies and string lists into run results. FillResultTable
 * parses the XML part of a reply into a two-field results table and returns the list of ids.
 * DefineResultTable and DefineMidDateTable rebuild table schemas from scratch. The Renumber
 * functions rewrite section labels while appending string lists to a target, and CompareValuesDesc
 * serves as a sort comparator. ApplyAutoKeyAndClass fills keyword and class boxes from a CDATA
 * answer. Each TEST_F gets fresh TMemTable members, and Record builds records whose children 7 and
 * 57 are the ones the parser reads.
 */
#include "common/mainwindow/ResultTables.h"

#include "platform/MemTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

// The two scratch tables of a run, the test's own.
class ResultTablesTest : public ::testing::Test {
protected:
    TMemTable& Results() { return results_; }
    TMemTable& MidDate() { return midDate_; }

private:
    TMemTable results_;
    TMemTable midDate_;
};

// A record of 60 children F0..F59: child 7 holds the title, child 57 the id.
std::string Record(const std::string& title, const std::string& id) {
    std::string xml = "<REC>";
    for (int i = 0; i < 60; ++i) {
        // Every other child gets a filler value v<i>, so a parser that read the wrong child would
        // return filler text instead of the title or id.
        const std::string text = i == 7 ? title : i == 57 ? id : "v" + std::to_string(i);
        const std::string name = "F" + std::to_string(i);
        xml += "<" + name + ">" + text + "</" + name + ">";
    }
    return xml + "</REC>";
}

// Converts a list to a vector so EXPECT_EQ can both compare and print it.
std::vector<std::string> Lines(const TStringList& list) {
    return list.Lines();
}

TEST_F(ResultTablesTest, FillResultTableTakesIdAndTitleOfEveryRecord) {
    // Text before the XML declaration, a foreign OTHER element and a final REC holding only F0
    // check three things: parsing starts at the XML, only REC elements count, and a short record
    // still yields a row.
    const std::string reply = "head text <?xml version=\"1.0\"?><R>" + Record(" 甲论文 ", " 12 ") +
                              "<OTHER/>" + Record("乙论文", "") + Record("丙论文", "n/a") +
                              "<REC><F0>short</F0></REC></R>";
    const TStringList ids = FillResultTable(Results(), reply, "REC");
    // The id list begins with an empty line and then has one entry per REC: an empty id becomes
    // "0", a missing one also becomes "0", and "n/a" is kept as written.
    EXPECT_EQ(Lines(ids), (std::vector<std::string>{"", "12", "0", "n/a", "0"}));
    ASSERT_EQ(Results().RecordCount(), 4);
    const std::vector<std::vector<std::string>> rows = Results().FirstRows(4);
    // Ids and titles are trimmed, so " 12 " becomes 12; the integer id column stores 0 for "n/a"
    // even though the id list keeps the text.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"12", "甲论文"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "乙论文"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"0", "丙论文"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"0", ""})); // a record without those children
}

TEST_F(ResultTablesTest, FillResultTableOfNothingLeavesOneEmptyLineAndNoRows) {
    struct Case {
        std::string text;
        std::string tag;
    };
    // Text that is not XML, unfinished XML, empty text and an empty tag name must each leave an
    // empty table and an id list holding one empty line.
    const std::vector<Case> cases = {
        {"not xml at all", "REC"},
        {"<R>" + Record("a", "1"), "REC"}, // unfinished
        {"", "REC"},
        {"<R>" + Record("a", "1") + "</R>", ""},
    };
    for (const Case& c : cases) {
        // Filling the table with a row before each case shows that a failed fill still clears old
        // rows rather than leaving them.
        FillResultTable(Results(), "<R>" + Record("old", "5") + "</R>", "REC");
        const TStringList ids = FillResultTable(Results(), c.text, c.tag);
        EXPECT_EQ(Lines(ids), std::vector<std::string>{""}) << c.text;
        EXPECT_EQ(Results().RecordCount(), 0) << c.text;
        // The schema survives a failed fill: values stays at index 1, after the id.
        EXPECT_EQ(Results().FieldIndex("values"), 1) << c.text;
    }
}

TEST_F(ResultTablesTest, TheTablesAreDefinedAnew) {
    // The results table is defined as an integer id followed by a values field of size 4000.
    DefineResultTable(Results());
    ASSERT_EQ(Results().FieldCount(), 2);
    EXPECT_EQ(Results().FieldDefs()[0].DataType, TFieldType::ftInteger);
    EXPECT_EQ(Results().FieldDefs()[1].Size, 4000);

    DefineMidDateTable(MidDate());
    // Values are stored as given, spaces included, and the third field, MID_DATE, is left empty.
    AppendMidDateRow(MidDate(), "5", "5");
    AppendMidDateRow(MidDate(), " 7", "12 ");
    ASSERT_EQ(MidDate().RecordCount(), 2);
    EXPECT_EQ(MidDate().FirstRows(2)[1], (std::vector<std::string>{" 7", "12 ", ""}));
    EXPECT_FALSE(MidDate().ControlsDisabled());
    // Defining the table again drops both rows and rebuilds exactly three fields.
    DefineMidDateTable(MidDate());
    EXPECT_EQ(MidDate().RecordCount(), 0);
    const std::vector<TFieldDef>& fields = MidDate().FieldDefs();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Name, "TSWenXNum");
    EXPECT_EQ(fields[1].Name, "tsLeiJNum");
    EXPECT_EQ(fields[2].Name, "MID_DATE");
    EXPECT_EQ(fields[2].Size, 100);
}

TStringList ListOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

TEST(RenumberTest, FirstLinesReplaceTheFirstOccurrenceInTwoLines) {
    struct Case {
        std::vector<std::string> lines;
        std::string oldLabel;
        std::string newLabel;
        std::vector<std::string> expected;
    };
    // Only the first two lines are searched, and each changes only at its first match. In the
    // first case, the heading's second 3.1 and the third line keep 3.1; matching ignores letter
    // case, and an equal label, a missing label or an empty list change nothing.
    const std::vector<Case> cases = {
        {{"<h3>3.1 甲 3.1</h3>", "x 3.1", "3.1 third"},
         "3.1",
         "3.4",
         {"<h3>3.4 甲 3.1</h3>", "x 3.4", "3.1 third"}},
        {{"only 9999"}, "9999", "2", {"only 2"}},
        {{"Label A"}, "label", "7", {"7 A"}}, // letter case ignored
        {{"3.1 same"}, "3.1", "3.1", {"3.1 same"}},
        {{"no label"}, "3.1", "3.2", {"no label"}},
        {{}, "3.1", "3.2", {}},
    };
    for (const Case& c : cases) {
        TStringList list = ListOf(c.lines);
        RenumberFirstLines(list, c.oldLabel, c.newLabel);
        EXPECT_EQ(Lines(list), c.expected) << c.oldLabel << " -> " << c.newLabel;
    }
}

TEST(RenumberTest, SectionListsAreRenumberedOnlyWhenTheFirstHoldsText) {
    // With a empty, nothing is renumbered and counter stays 4, yet b and d are still appended as
    // they are; c, being empty, adds nothing.
    TStringList target = ListOf({"head"});
    TStringList a, b = ListOf({"b 3.1"}), c, d = ListOf({"d"});
    int counter = 4;
    RenumberSectionLists(target, a, b, c, d, "3", counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"head", "b 3.1", "d"}));

    // Once a holds text, a, b and d are appended with 3.1 in their first two lines replaced by
    // 3.<counter>, here 3.4. That is why b's line now reads "b 3.4" and "3.1 body" in line three
    // stays, and counter rises to 5.
    a = ListOf({"<h3>3.1 期刊</h3>", "3.1 note", "3.1 body"});
    RenumberSectionLists(target, a, b, c, d, "3", counter);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"head", "b 3.1", "d", "<h3>3.4 期刊</h3>",
                                                       "3.4 note", "3.1 body", "b 3.4", "d"}));
}

TEST(RenumberTest, LabelListsAndSingleListsUseTheCounter) {
    TStringList target;
    // The label 9999 in the first two lines of a and b becomes the counter value 2, and the
    // counter rises once for the whole call, to 3.
    TStringList a = ListOf({"9999 a"}), b = ListOf({"x", "9999 b"}), c, d;
    int counter = 2;
    RenumberLabelLists(target, a, b, c, d, "9999", counter);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"2 a", "x", "2 b"}));

    // The first two lines of one take the counter value 3, with [n] matching regardless of case;
    // the third keeps [N], and the counter rises to 4.
    TStringList one = ListOf({"[N] 甲", "[n] 乙", "[N] 丙"});
    RenumberAndAppend(target, one, counter, "[N]");
    EXPECT_EQ(counter, 4);
    TStringList none;
    // An empty list appends nothing and leaves the counter at 4.
    RenumberAndAppend(target, none, counter, "[N]");
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(Lines(target),
              (std::vector<std::string>{"2 a", "x", "2 b", "3 甲", "3 乙", "[N] 丙"}));
}

TEST(CompareValuesDescTest, OrdersByFallingValue) {
    // The result is the second line's value minus the first line's, so 12 minus 3 gives 9, and "x"
    // counts as 0. INT_MAX minus INT_MIN is expected to saturate to INT_MAX instead of wrapping.
    TStringList list = ListOf({"3", "x", "12", "-4", "2147483647", "-2147483648"});
    EXPECT_EQ(CompareValuesDesc(list, 0, 2), 9);
    EXPECT_EQ(CompareValuesDesc(list, 2, 0), -9);
    EXPECT_EQ(CompareValuesDesc(list, 1, 3), -4); // no number counts as 0
    EXPECT_EQ(CompareValuesDesc(list, 5, 4), INT_MAX);
    EXPECT_EQ(CompareValuesDesc(list, 4, 5), INT_MIN);
    // Sorting with the line comparator puts the largest value first, so "x", read as 0, lands
    // between 3 and -4.
    list.CustomSort(CompareLineValuesDesc);
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{"2147483647", "12", "3", "x", "-4", "-2147483648"}));
}

TEST(ApplyAutoKeyAndClassTest, FillsTheBoxesFromTheAnswer) {
    struct Case {
        const char* name;
        std::string answer;
        AutoKeyAndClassBoxes before;
        AutoKeyAndClassBoxes after;
        bool classBoxWritten;
    };
    // In these cases, the % separators inside CDATA become full-width semicolons. An empty
    // EdtFenLei is filled from autoClass and the call returns true, while a filled EdtFenLei is
    // copied into autoClass and the call returns false. An answer without CDATA changes nothing;
    // an unclosed key leaves autoKey alone but still fills EdtFenLei.
    const std::vector<Case> cases = {
        {"KeysAndClasses",
         "<k><![CDATA[石墨烯%薄膜]]></k><c><![CDATA[O6%TB3]]></c>",
         {"old", "old", ""},
         {"石墨烯；薄膜", "O6；TB3", "O6；TB3"},
         true},
        {"FilledClassBoxWins",
         "<k><![CDATA[a]]></k><c><![CDATA[b]]></c>",
         {"", "", "TP3"},
         {"a", "TP3", "TP3"},
         false},
        {"NoCData", "nothing here", {"k", "c", ""}, {"k", "c", ""}, false},
        {"EmptyAnswer", "", {"k", "c", "e"}, {"k", "c", "e"}, false},
        {"KeyOnly", "<k><![CDATA[a]]></k>", {"", "old", ""}, {"a", "old", "old"}, true},
        {"UnclosedKey", "<k><![CDATA[a", {"k", "c", ""}, {"k", "c", "c"}, true},
    };
    for (const Case& c : cases) {
        AutoKeyAndClassBoxes boxes = c.before;
        EXPECT_EQ(ApplyAutoKeyAndClass(c.answer, boxes), c.classBoxWritten) << c.name;
        EXPECT_EQ(boxes.autoKey, c.after.autoKey) << c.name;
        EXPECT_EQ(boxes.autoClass, c.after.autoClass) << c.name;
        EXPECT_EQ(boxes.EdtFenLei, c.after.EdtFenLei) << c.name;
    }
}

} // namespace
} // namespace korim
