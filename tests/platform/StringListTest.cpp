/*
 * Tests for TStringList and THashedStringList. TStringList holds lines, compares them ignoring
 * ASCII case, can keep itself sorted while refusing duplicates, reads name=value lines, and loads
 * and saves GBK text under UTF-8 file names. THashedStringList keeps an index of names that every
 * edit must keep in step with the lines, and its lookups yield the last line of a name. ListOf
 * builds an unsorted list through Add, LinesOf copies the lines out, and ReadRaw reads a file's
 * bytes as they are.
 */
#include "platform/StringList.h"

#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace korim;

namespace {

std::vector<std::string> LinesOf(const TStringList& list) {
    return list.Lines();
}

TStringList ListOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

std::string ReadRaw(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream is opened in binary mode, so CR LF on disk reaches the comparison unchanged.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// SetText breaks lines at CR LF, at a lone LF and at a lone CR. A break at the very end makes no
// empty last line, and "a\r\r\nb" has an empty line in the middle. Text ends every line with CR
// LF, including the last.
TEST(StringListText, SplitsAtCrLfOrCrLfAndJoinsWithCrLf) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"乗\\\r\n乛", {"乗\\", "乛"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // The "old" line shows that SetText replaces the content instead of appending to it.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines) << c.text;
        std::string joined;
        for (const std::string& line : c.lines)
            joined += line + "\r\n";
        EXPECT_EQ(list.Text(), joined);
    }
    EXPECT_EQ(ListOf({"a", "b"}).Joined("+"), "a+b");
}

TEST(StringListEdit, AddInsertDeletePutAndBounds) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("d"), 1);
    list.Insert(0, "a");
    list.Insert(2, "c");
    // Insert clips its index into 0..Count, so 99 appends at the end and -3 inserts at the front.
    list.Insert(99, "e"); // clipped to the end
    list.Insert(-3, "0"); // clipped to the front
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"0", "a", "b", "c", "d", "e"}));
    // Delete and Put ignore indexes outside the list.
    list.Delete(0);
    list.Delete(99);
    list.Delete(-1);
    list.Put(1, "B");
    list.Put(7, "x");
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "B", "c", "d", "e"}));
    EXPECT_EQ(list.Count(), 5);
    // Get returns "" outside the list, while operator[] throws out_of_range.
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_EQ(list.Get(5), "");
    EXPECT_THROW((void)list[5], std::out_of_range);
    EXPECT_EQ(list[4], "e");

    TStringList other = ListOf({"x"});
    other.AddStrings(list);
    // other holds 6 lines before adding itself, and each of them is added once, which gives 12.
    other.AddStrings(other);
    EXPECT_EQ(other.Count(), 12);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// IndexOf folds ASCII letters only. 丄 and 乤 differ in their trail byte, and that byte is never
// folded.
TEST(StringListEdit, IndexOfIgnoresAsciiCaseSortedOrNot) {
    TStringList list = ListOf({"Beta", "alpha", "乤", "ALPHA"});
    EXPECT_EQ(list.IndexOf("ALPHA"), 1);
    EXPECT_EQ(list.IndexOf("beta"), 0);
    EXPECT_EQ(list.IndexOf("丄"), -1); // 81 41 is not 81 61 in another case
    EXPECT_EQ(list.IndexOf("gamma"), -1);
    // Turning sorting on drops "ALPHA" as a duplicate and leaves alpha, Beta and 乤 in that order,
    // so "BETA" sits at Count-2.
    list.SetSorted(true);
    EXPECT_EQ(list.IndexOf("BETA"), list.Count() - 2);
    EXPECT_EQ(list.IndexOf("乤"), list.Count() - 1);
    EXPECT_EQ(list.IndexOf("gamma"), -1);
}

// A sorted list orders by CompareText and ignores lines equal ignoring case, so "a" is dropped
// after "A". Letters fold to capitals, which puts "_x" after "b", and double-byte characters come
// after ASCII.
TEST(StringListSorted, KeepsOrderAndIgnoresDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"不", "b", "啊", "A", "_x", "a"})
        list.Add(s);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A", "b", "_x", "啊", "不"}));
    // Adding a duplicate returns -1. Otherwise Add returns the position it chose, here 2 for "c".
    EXPECT_EQ(list.Add("B"), -1);
    EXPECT_EQ(list.Add("c"), 2);
    // In a sorted list, Insert ignores the index and places the line by order.
    list.Insert(0, "zz"); // a sorted list places it: "Z" (5A) before "_" (5F)
    EXPECT_EQ(list.IndexOf("zz"), 3);
    // Put replaces the line and then moves it to its sorted place.
    list.Put(0, "yy"); // "A" becomes "yy" and moves
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"b", "c", "yy", "zz", "_x", "啊", "不"}));
    // SetText on a sorted list sorts the lines and drops "Q" as a duplicate of "q".
    list.SetText("q\r\nQ\r\np");
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"p", "q"}));
}

// The first line of each group that compares equal is kept: "b" over "B", and "A" over "a".
TEST(StringListSorted, TurningSortedOnDropsLaterDuplicates) {
    TStringList list = ListOf({"b", "A", "B", "a", "c"});
    list.SetSorted(true);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A", "b", "c"}));
}

// Sort orders the lines once without turning sorting on. It is stable, so K1=x stays before k1=y,
// and a prefix sorts before the longer line.
TEST(StringListSort, SortIsStableAndKeepsDuplicates) {
    TStringList list = ListOf({"k3.1.1=<table>", "K1=x", "k3.1.1=", "k1=y"});
    list.Sort();
    EXPECT_EQ(LinesOf(list),
              (std::vector<std::string>{"K1=x", "k1=y", "k3.1.1=", "k3.1.1=<table>"}));
    EXPECT_FALSE(list.Sorted());
}

TEST(StringListSort, CustomSortUsesTheCallersOrder) {
    TStringList list = ListOf({"3", "10", "x", "7"});
    // The comparator returns an int: negative keeps a first. "x" converts to 0, so it sorts last.
    list.CustomSort([](const std::string& a, const std::string& b) {
        return StrToIntDef(b, 0) - StrToIntDef(a, 0); // largest first
    });
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"10", "7", "3", "x"}));
    TStringList sorted = ListOf({"b", "a"});
    sorted.SetSorted(true);
    // On a sorted list, CustomSort leaves the order as it was, so the descending comparator still
    // gives a, b.
    sorted.CustomSort([](const std::string& a, const std::string& b) { return b.compare(a); });
    EXPECT_EQ(LinesOf(sorted), (std::vector<std::string>{"a", "b"}));
}

TEST(StringListNames, FirstLineOfANameIgnoringCase) {
    TStringList list = ListOf({"plain", "K8.1=first", "a=b=c", "k8.1=second", "=nameless"});
    // The name is the text before the first "=". A line without "=" has an empty name and an empty
    // value, and an index outside the list gives "".
    EXPECT_EQ(list.Names(0), "");
    EXPECT_EQ(list.ValueFromIndex(0), "");
    EXPECT_EQ(list.Names(2), "a");
    EXPECT_EQ(list.ValueFromIndex(2), "b=c");
    EXPECT_EQ(list.Names(9), "");
    // TStringList looks up the first line with the name, ignoring case.
    EXPECT_EQ(list.IndexOfName("k8.1"), 1);
    EXPECT_EQ(list.Values("k8.1"), "first");
    EXPECT_EQ(list.Values("plain"), "");
    // "=nameless" has an empty name, so Values("") finds it.
    EXPECT_EQ(list.Values(""), "nameless");
    EXPECT_EQ(list.IndexOfName("missing"), -1);
}

TEST(StringListNames, SetValueReplacesAddsAndEmptyDeletes) {
    TStringList list = ListOf({"a=1", "B=2", "b=3"});
    // SetValue rewrites the first line with the name, using the caller's spelling of it. A name
    // not found is appended.
    list.SetValue("b", "9");
    list.SetValue("c", "4");
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a=1", "b=9", "b=3", "c=4"}));
    // An empty value deletes the line, and deleting a name that is absent changes nothing.
    list.SetValue("A", "");
    list.SetValue("missing", "");
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"b=9", "b=3", "c=4"}));
}

TEST(HashedStringList, LookupYieldsTheLastLineOfAName) {
    THashedStringList list;
    for (const char* line : {"k1=old", "K2=x", "K1=new", "plain"})
        list.Add(line);
    // The hashed list resolves a name to its last line, while TStringList resolves it to the
    // first.
    EXPECT_EQ(list.Values("k1"), "new");
    EXPECT_EQ(list.IndexOfName("K1"), 2);
    EXPECT_EQ(list.Values("k2"), "x");
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    list.SetValue("k1", "newer"); // replaces the line it finds: the last
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"k1=old", "K2=x", "k1=newer", "plain"}));
    // Deleting the last "k1" line makes the index fall back to the earlier one.
    list.SetValue("K1", "");
    EXPECT_EQ(list.Values("k1"), "old"); // the earlier line shows again
}

TEST(HashedStringList, EmptyContentSortsFirstSoTheValueWinsAfterSort) {
    THashedStringList list;
    list.Add("k3.1.1=<table>");
    list.Add("k3.1.1=");
    // Before sorting, the empty "k3.1.1=" is the last line of the name.
    EXPECT_EQ(list.Values("k3.1.1"), "");
    // Sorting puts "k3.1.1=" before "k3.1.1=<table>", so the value with content becomes the last
    // line.
    list.Sort();
    EXPECT_EQ(list.Values("K3.1.1"), "<table>");
}

// Every edit must leave the index in step with the lines: compare each lookup
// against a plain scan for the last line of the name.
class HashedStringListEdits : public ::testing::Test {
protected:
    // Plain scan from the end that skips lines without "=" and compares names ignoring case.
    static int LastLineOf(const TStringList& list, std::string_view name) {
        for (int i = list.Count() - 1; i >= 0; --i)
            if (list[i].find('=') != std::string::npos && SameText(list.Names(i), name))
                return i;
        return -1;
    }
    void ExpectInStep(const std::string& step) {
        for (const char* name : {"a", "B", "c", "d", "乗", "missing"}) {
            EXPECT_EQ(list.IndexOfName(name), LastLineOf(list, name)) << step << " " << name;
            // For a missing name the scan gives -1, and ValueFromIndex(-1) is "", so Values must
            // also be "".
            EXPECT_EQ(list.Values(name), list.ValueFromIndex(LastLineOf(list, name)));
        }
    }
    THashedStringList list;
};

TEST_F(HashedStringListEdits, IndexFollowsEveryKindOfChange) {
    list.SetText("a=1\r\nb=2\r\nA=3\r\n乗=4");
    ExpectInStep("SetText");
    list.Add("c=5");
    ExpectInStep("Add");
    list.Insert(0, "c=0");
    ExpectInStep("Insert front");
    list.Insert(2, "b=9");
    ExpectInStep("Insert middle");
    // IndexOfName yields the last "a" line, so that is the one deleted.
    list.Delete(list.IndexOfName("a"));
    ExpectInStep("Delete");
    list.Put(0, "d=7");
    ExpectInStep("Put renames");
    list.Sort();
    ExpectInStep("Sort");
    list.CustomSort([](const std::string& a, const std::string& b) { return b.compare(a); });
    ExpectInStep("CustomSort");
    list.SetValue("乗", "");
    ExpectInStep("SetValue deletes");
    // The copy has an index of its own, so adding to it does not change the original.
    THashedStringList copy(list);
    copy.Add("a=copy");
    EXPECT_EQ(copy.Values("a"), "copy");
    EXPECT_NE(list.Values("a"), "copy");
    TStringList& asBase = list;
    asBase = ListOf({"b=base"}); // assignment through the base resets the index
    ExpectInStep("assign");
    EXPECT_EQ(list.Values("b"), "base");
    list.SetSorted(true);
    // Adding to a sorted list places lines by order, and the index must follow the moved
    // positions.
    list.Add("a=s");
    ExpectInStep("sorted add");
    list.Clear();
    ExpectInStep("Clear");
}

TEST(HashedStringList, ManyLinesStayCorrect) {
    THashedStringList list;
    for (int i = 0; i < 5000; ++i) {
        // Names repeat every 2500 lines, so each lookup must see the newest value, even when asked
        // in capitals.
        list.Add("s" + std::to_string(i % 2500) + "=" + std::to_string(i));
        ASSERT_EQ(list.Values("S" + std::to_string(i % 2500)), std::to_string(i));
    }
    EXPECT_EQ(list.IndexOfName("s0"), 2500);
}

class StringListFiles : public ::testing::Test {
protected:
    korim::test::TempDir dir;
};

// The file name is GBK program text, while on disk the name is UTF-8 and the content stays GBK
// with CR LF. Utf8Encode gives the path under which the file can be opened directly.
TEST_F(StringListFiles, SavesAndLoadsGbkUnderAGbkPath) {
    const std::string name = dir.path() + "报告.txt"; // program text
    TStringList list = ListOf({"提示", "乗\\"});
    ASSERT_TRUE(list.SaveToFile(name));
    // On disk the name is UTF-8 and the content stays GBK with CR LF.
    const std::filesystem::path onDisk = Utf8Encode(name);
    EXPECT_EQ(ReadRaw(onDisk), "提示\r\n乗\\\r\n");

    {
        std::ofstream out(onDisk, std::ios::binary | std::ios::trunc);
        // The rewritten file mixes LF, CR LF and CR, and loading splits at each of them.
        out << "a\nb\r\nc\rd";
    }
    TStringList loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name));
    EXPECT_EQ(LinesOf(loaded), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A missing file or a folder makes LoadFromFile return false and leave the list untouched.
// SaveToFile does not create missing folders.
TEST_F(StringListFiles, FailuresReportFalseAndKeepTheList) {
    TStringList list = ListOf({"keep"});
    EXPECT_FALSE(list.LoadFromFile(dir.path() + "missing.txt"));
    EXPECT_FALSE(list.LoadFromFile(dir.path())); // a folder
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"keep"}));
    EXPECT_FALSE(list.SaveToFile(dir.path() + "no/such/folder.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "no"));
}
