/*
 * Checks how items written as "^a" term "^b" count are read out of free text, merged into a
 * cluster term list with summed counts, sorted largest first and laid out as a Word table, either
 * from a list or from a search reply of records. ReadWordTable parses each generated table, and
 * its rows are compared with rows built from CooperationHeading and DataRow.
 */
#include "reportmodel/TermItems.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "tests/reportmodel/WordTableReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using test::ReadFixture;
using test::ReadWordTable;
using Row = std::vector<std::string>;

const Row CooperationHeading = {"序号", "合作机构", "合作次数"};

// Expected data row: the 1-based number as text, the term, and the count followed by four spaces,
// which is how the count cell reads back. For example, DataRow(2, "CCC-Lab", "3") gives {"2",
// "CCC-Lab", "3    "}.
Row DataRow(int number, const std::string& term, const std::string& count) {
    return {IntToStr(number), term, count + "    "};
}

// A search reply of records whose field 12 holds the given texts.
std::string ReplyOfRecords(const std::vector<std::string>& field12s, int fieldCount = 14) {
    // Each record gets fieldCount <F> fields, with the given text at index 12 and "f<k>"
    // everywhere else. With fieldCount 12 the loop stops at k = 11, so no record carries a field
    // 12.
    std::string reply = "<Quillorbent><Searchset>";
    for (const std::string& text : field12s) {
        reply += "<REC>";
        for (int k = 0; k < fieldCount; ++k)
            reply += "<F>" + (k == 12 ? text : "f" + IntToStr(k)) + "</F>";
        reply += "</REC>";
    }
    return reply + "</Searchset></Quillorbent>";
}

// Flattens each entry to "term=count" so whole orderings compare as one vector. A term holding "="
// keeps it, as in "E=mc2=3".
std::vector<std::string> Terms(const TClusterTermList& list) {
    std::vector<std::string> terms;
    for (const ClusterTerm& entry : list)
        terms.push_back(entry.Term + "=" + entry.Count);
    return terms;
}

TEST(TermItems, ReadsItemsAnywhereInTheText) {
    // Traced: in "^a清华大学^b12" the count ends at the space. "^a^b" gives an empty term and an empty
    // count. "^aE=mc2^b^" has no digits after "^b", so its count is empty. Length 4 counts the
    // four characters of the term.
    const std::vector<TermItem> items = ReadTermItems("x^a清华大学^b12 y^a^b^aE=mc2^b^^a甲^b7z");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Term, "清华大学");
    EXPECT_EQ(items[0].Count, "12");
    EXPECT_EQ(items[0].Length, 4u);
    EXPECT_EQ(items[1].Term, "");
    EXPECT_EQ(items[1].Count, "");
    EXPECT_EQ(items[2].Term, "E=mc2");
    EXPECT_EQ(items[2].Count, "");
    EXPECT_EQ(items[3].Term, "甲");
    EXPECT_EQ(items[3].Count, "7");
    // An "^a" with no "^b" after it yields no item at all.
    EXPECT_TRUE(ReadTermItems("^a清华大学 no count marker").empty());
}

TEST(TermItems, CollectsTermsWithSummedCounts) {
    TClusterTermList list;
    // Traced: the first call keeps 清华大学=3 and ABC=1 but skips 北大 and AB. The second call adds 2 to
    // 清华大学 (5), folds abc into ABC (1+4=5) and folds e=MC2 into E=mc2 (1+2=3).
    ASSERT_TRUE(AddClusterTerms(list, "^a清华大学^b3^a北大^b9^aAB^b1^aABC^b1"));
    ASSERT_TRUE(AddClusterTerms(list, "^a清华大学^b2^aabc^b4^aE=mc2^b1^ae=MC2^b2"));
    // Two-character terms are skipped, ASCII case merges into the first spelling,
    // and a term holding "=" stays whole.
    EXPECT_EQ(Terms(list), (std::vector<std::string>{"清华大学=5", "ABC=5", "E=mc2=3"}));
    // The lookup ignores ASCII case and returns -1 when no stored term matches as a whole, even
    // when the key begins a stored term.
    EXPECT_EQ(IndexOfClusterTerm(list, "e=mC2"), 2);
    EXPECT_EQ(IndexOfClusterTerm(list, "E"), -1);
}

TEST(TermItems, AnItemWithoutDigitsCannotBeAddedTo) {
    TClusterTermList list;
    ASSERT_TRUE(AddClusterTerms(list, "^a北京大学^b"));
    EXPECT_EQ(Terms(list), (std::vector<std::string>{"北京大学="}));
    // Adding 3 to the digitless 北京大学 fails, so the call returns false. CCC-Lab, read before it,
    // stays in the list, and DDD-Lab, after it, is never added.
    EXPECT_FALSE(AddClusterTerms(list, "^aCCC-Lab^b1^a北京大学^b3^aDDD-Lab^b1"));
    EXPECT_EQ(Terms(list), (std::vector<std::string>{"北京大学=", "CCC-Lab=1"}));
}

TEST(TermItems, SortsLargestFirstWithTheSelectionSortsTies) {
    struct Case {
        std::string text;
        std::vector<std::string> sorted;
    };
    // Ties come out in whatever order the selection sort leaves them, not insertion order. AAA and
    // BBB at 2 come out BBB first, while BBB and CCC at 5 keep their order.
    const std::vector<Case> cases = {
        {"^aAAA^b2^aBBB^b2^aCCC^b3", {"CCC=3", "BBB=2", "AAA=2"}},
        {"^aAAA^b1^aBBB^b5^aCCC^b5^aDDD^b2", {"BBB=5", "CCC=5", "DDD=2", "AAA=1"}},
        {"^aAAA^b", {"AAA="}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TClusterTermList list;
        ASSERT_TRUE(AddClusterTerms(list, c.text));
        ASSERT_TRUE(SortClusterTerms(list)) << c.text;
        EXPECT_EQ(Terms(list), c.sorted) << c.text;
    }
    // A lone digitless count sorts, as in the third case above, but one mixed with numeric counts
    // makes SortClusterTerms return false.
    TClusterTermList unreadable;
    ASSERT_TRUE(AddClusterTerms(unreadable, "^aAAA^b1^aBBB^b"));
    EXPECT_FALSE(SortClusterTerms(unreadable));
}

TEST(CooperationTable, RanksTheFixtureReplyWithoutTheOwnOrganisation) {
    const std::string reply = ReadFixture("terms/cooperation-reply.txt");
    ASSERT_FALSE(reply.empty());
    // Terms contained in the organisation name 清华大学 are dropped before ranking, so the reply's
    // seven terms leave five data rows.
    const test::WordTable table = ReadWordTable(BuildOrgCluster(reply, "清华大学"));
    ASSERT_TRUE(table.parsed) << table.error;
    // 清华大学 (5) and 华大学 (7) lie inside the organisation's name; the full-width
    // asterisk inside "CCC＊-Lab" is gone; equal counts come in the sort's order.
    const std::vector<Row> expected = {
        CooperationHeading,         DataRow(1, "清华大学出版社", "4"),
        DataRow(2, "CCC-Lab", "3"), DataRow(3, "E=mc2 Institute", "3"),
        DataRow(4, "AAA-Lab", "2"), DataRow(5, "BBB-Lab", "2"),
    };
    EXPECT_EQ(table.rows, expected);

    // An empty organisation name drops nothing: all seven terms appear, and 华大学 with 7 leads.
    const test::WordTable whole = ReadWordTable(BuildOrgCluster(reply, ""));
    ASSERT_EQ(whole.rows.size(), 8u);
    EXPECT_EQ(whole.rows[1], DataRow(1, "华大学", "7"));
    EXPECT_EQ(whole.rows[2], DataRow(2, "清华大学", "5"));
}

TEST(CooperationTable, MalformedRepliesAndItems) {
    struct Case {
        const char* what;
        std::string reply;
        bool made;             // false: empty result (the section shows its empty marker)
        std::vector<Row> rows; // when made
    };
    // made == false means BuildOrgCluster returned an empty string. That happens for a digitless
    // item mixed with counts, a repeated digitless term, or a record without field 12. An empty
    // reply, a reply with no records, or a reply that is not XML still gives a heading-only table.
    const std::vector<Case> cases = {
        {"an item without digits alone shows 0",
         ReplyOfRecords({"^a北京大学^b"}),
         true,
         {CooperationHeading, DataRow(1, "北京大学", "0")}},
        {"an item without digits among others cannot be sorted",
         ReplyOfRecords({"^a北京大学^b", "^aCCC-Lab^b3"}),
         false,
         {}},
        {"a second item of a term without digits cannot be added",
         ReplyOfRecords({"^aCCC-Lab^b3", "^aCCC-Lab^b"}),
         false,
         {}},
        {"a record of twelve fields", ReplyOfRecords({"^aCCC-Lab^b3"}, 12), false, {}},
        {"a reply without records", ReplyOfRecords({}), true, {CooperationHeading}},
        {"an empty reply", "", true, {CooperationHeading}},
        {"a reply that is not XML",
         "<Quillorbent><Searchset><REC></Quillorbent>",
         true,
         {CooperationHeading}},
    };
    for (const Case& c : cases) {
        const std::string text = BuildOrgCluster(c.reply, "清华大学");
        if (!c.made) {
            EXPECT_EQ(text, "") << c.what;
            continue;
        }
        const test::WordTable table = ReadWordTable(text);
        EXPECT_TRUE(table.parsed) << c.what << ": " << table.error;
        EXPECT_EQ(table.rows, c.rows) << c.what;
    }
}

TEST(CooperationTable, ShowsAtMostTwentyRowsAndEscapesItsText) {
    TClusterTermList list;
    // Counts run from 100 down to 76 in list order. ClusterTableWord keeps that order, shows a
    // blank count as 0 and stops after 20 data rows, so row 20 is Lab 19 with 81.
    for (int i = 0; i < 25; ++i)
        list.push_back({"Lab " + IntToStr(i), IntToStr(100 - i)});
    list[0].Term = "R&D <Lab> ]]>";
    list[1].Count = " ";
    const std::string text = ClusterTableWord(list);
    const test::WordTable table = ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    ASSERT_EQ(table.rows.size(), 21u);
    // The term reads back unchanged, so its &, < and ]]> were escaped in the generated XML.
    EXPECT_EQ(table.rows[1], DataRow(1, "R&D <Lab> ]]>", "100"));
    EXPECT_EQ(table.rows[2], DataRow(2, "Lab 1", "0"));
    EXPECT_EQ(table.rows[20], DataRow(20, "Lab 19", "81"));
    EXPECT_EQ(text.rfind("</w:tbl>"), text.size() - 8);
}

TEST(RankingTable, LayoutDiffersOnlyWhereAsked) {
    RankingTableLayout layout;
    layout.NameHeading = "主题共现词";
    layout.CountHeading = "词频";
    layout.Widths = {1667, 1667, 1667};
    layout.CentreNameHeading = true;
    const std::string text = RankingTableWord(layout, {{PlainTextRuns("储能材料"), "9"}});
    const test::WordTable table = ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    EXPECT_EQ(table.rows,
              (std::vector<Row>{{"序号", "主题共现词", "词频"}, DataRow(1, "储能材料", "9")}));
    // Three widths in each of two rows give six width cells.
    EXPECT_EQ(CountSubstr(text, "<w:tcW w:w=\"1667\" w:type=\"pct\"/>"), 6);
    EXPECT_EQ(CountSubstr(text, "<w:jc w:val=\"left\"/>"), 1); // the data row's name cell
    EXPECT_EQ(CountSubstr(text, "<w:cantSplit/>"), 1);
    EXPECT_EQ(CountSubstr(text, "<w:ind w:first-line=\"420\"/>"), 1);
}

} // namespace
} // namespace korim
