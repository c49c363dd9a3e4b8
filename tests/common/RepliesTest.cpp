#include "common/service/Replies.h"

#include "common/text/TextHelpers.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace korim {
namespace {

// A reply fixture as program text, as the poster hands replies on.
std::string Reply(const std::string& name) {
    return test::ReadFixture("replies/" + name);
}

// The fixture's records under the page wrapper, as FetchAllPages gives them.
std::string WrappedPage() {
    return RecPageWrapper(Trim(StripDbnameCountMeta(Reply("search-page.txt"))));
}

TStringList ListOf(const std::vector<std::string>& items) {
    TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list;
}

using Lines = std::vector<std::string>;

TEST(RepliesTest, TotalHitRecNeedsItsMetaBeforeTheFirstClosingMark) {
    struct Case {
        std::string answer;
        int expected;
    };
    const std::vector<Case> cases = {
        {Reply("search-page.txt"), 4},
        {"<meta name=\"TotalHitRec\" content=\"401\">", 401},
        {"<meta name=\"Other\" content=\"x\"><meta name=\"TotalHitRec\" content=\"5\">", 0},
        {"<meta name=\"TotalHitRec\" content=\"abc\">", 0},
        {"<meta name=\"TotalHitRec\" content=\"\">", 0},
        {"<meta name=\"TotalHitRec\" content=\"12", 0}, // cut off
        {"<meta name=\"TotalHitRec\" content=\">", 0},
        {"<html>Server Error</html>", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTotalHitRec(c.answer), c.expected) << c.answer;
}

TEST(RepliesTest, DbnameCountTotalSumsEveryDatabase) {
    const std::string meta =
        "<meta name=\"TotalHitRec\" content=\"3\"><meta name=\"DbnameCount\" content=\"";
    struct Case {
        std::string answer, content, total;
    };
    const std::vector<Case> cases = {
        {Reply("search-page.txt"), "MDS_QIKAN=3,MDS_XUEWEI=1,", "MDS_QIKAN=4"},
        {meta + "a=1,b=2\">", "a=1,b=2", "a=3"}, // no closing comma
        {meta + "a=12,b=3,\">\n<REC/>", "a=12,b=3,", "a=15"},
        {meta + "MDS_QIKAN=0,\">", "MDS_QIKAN=0,", "MDS_QIKAN=0"},
        {meta + "a=x,b=2,\">", "a=x,b=2,", "a=2"}, // a count that is no number adds 0
        {meta + "abc\">", "abc", "abc"},
        {meta + "\">", "", ""},
        {meta + "a=1,b=2,", "", ""}, // cut off before the meta ends
        {"<meta name=\"TotalHitRec\" content=\"3\">", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbnameCountContent(c.answer), c.content) << c.answer;
        EXPECT_EQ(DbnameCountTotal(c.answer), c.total) << c.answer;
    }
}

TEST(RepliesTest, PageWrapperHoldsTheRecordsUnderItsPath) {
    const std::string wrapped = WrappedPage();
    EXPECT_EQ(wrapped.rfind(
                  "<?xml version=\"1.0\" encoding=\"gb2312\"?><Quillorbent><Searchset><REC>", 0),
              0u);
    EXPECT_TRUE(EndsText("</REC></Searchset></Quillorbent>", wrapped));
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(wrapped)) << doc.ErrorText();
    const std::vector<XmlNode> recs = doc.SelectNodes(RecPagePath);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].Child(0).Text(), "R1");
    EXPECT_EQ(recs[0].Child(5).Text(), "中文题名一");
    EXPECT_EQ(recs[3].Child(0).Text(), "R4");
}

TEST(RepliesTest, RecReadersOnARealShapedPage) {
    const std::string page = WrappedPage();
    // Units compare with "--" collapsed and without regard to ASCII case; an
    // empty collected field leaves "%%".
    EXPECT_EQ(CollectRecFieldByList(page, ListOf({"清华大学-计算机系", "unit y"})), "2009%%2011");
    EXPECT_EQ(CollectRecFieldNonEmpty(page, ListOf({})), "中文题名一%Third title%Fourth title");
    // The first record of each author key counts, and only with a field 18.
    EXPECT_EQ(CollectRecFieldUnique(page), "中文题名一%Fourth title");
    EXPECT_EQ(FilterRecFieldByList(page, ListOf({"CITED-B", "被引文献甲", "nothing"})),
              "被引文献甲%Cited-B");
    EXPECT_EQ(CollectRecFieldByList(page, ListOf({"nobody"})), "");
}

TEST(RepliesTest, RecReadersAnswerEmptyForBrokenReplies) {
    const std::string page = WrappedPage();
    const std::vector<std::string> broken = {
        "",
        page.substr(0, page.size() / 2), // truncated
        Reply("search-page.txt"),        // the raw reply: its metas are no XML
        "<html><body>Server Error",      // an error page
        "<?xml version=\"1.0\"?><Quillorbent><Searchset></Searchset></Quillorbent>",
        "<?xml version=\"1.0\"?><REC></REC>", // a record without fields
    };
    const TStringList list = ListOf({"", "unit y"});
    for (const std::string& reply : broken) {
        EXPECT_EQ(CollectRecFieldNonEmpty(reply, list), "") << reply;
        EXPECT_EQ(CollectRecFieldUnique(reply), "") << reply;
        EXPECT_EQ(FilterRecFieldByList(reply, ListOf({"x"})), "") << reply;
    }
    // A record without fields reads as empty fields: an empty unit is listed.
    EXPECT_EQ(CollectRecFieldByList("<?xml version=\"1.0\"?><REC></REC>", list), "");
    EXPECT_EQ(CollectRecFieldByList(page.substr(0, page.size() / 2), list), "");
}

TEST(RepliesTest, TagPairsTakeTheFirst15ChildrenOfTheFirstElement) {
    std::string xml = "<?xml version=\"1.0\"?><Root><Info>"
                      "<KW>^a机器学习^b3%^a数据挖掘^b1</KW><EMPTY/><Note> 50%^Ayes^B </Note>";
    for (int i = 3; i < 20; ++i)
        xml += "<F" + IntToStr(i) + ">" + IntToStr(i) + "</F" + IntToStr(i) + ">";
    xml += "</Info><Info><Other>x</Other></Info></Root>";
    const TStringList lines = GetXmlTagPairs(xml, "Info");
    ASSERT_EQ(lines.Count(), 15);
    EXPECT_EQ(lines[0], "KW:,机器学习,3,数据挖掘,1<br>");
    EXPECT_EQ(lines[1], "EMPTY:<br>");
    EXPECT_EQ(lines[2], "Note:50,yes,<br>"); // ";," closes up to ","
    EXPECT_EQ(lines[14], "F14:14<br>");

    for (const std::string& bad : {std::string(), xml.substr(0, 40), std::string("no xml")})
        EXPECT_EQ(GetXmlTagPairs(bad, "Info").Count(), 0) << bad;
    EXPECT_EQ(GetXmlTagPairs(xml, "Missing").Count(), 0);
    EXPECT_EQ(GetXmlTagPairs(xml, "").Count(), 0);
}

TEST(RepliesTest, CDataListsOfGuidanceReplies) {
    const std::string cdata = Reply("guidance-cdata.txt");
    // Pieces are added untrimmed, so a piece with a blank is another piece.
    EXPECT_EQ(CDataValues(cdata).Lines(),
              (Lines{"机器学习 ", "数据挖掘", "机器学习", " 神经网络", "TP18", "TP391", "遥感"}));
    EXPECT_EQ(SplitSections(cdata).Lines(),
              (Lines{"机器学习", "数据挖掘", "神经网络", "TP18", "TP391", "遥感"}));
    EXPECT_EQ(SplitSections(cdata, "%").Lines(), (Lines{"机器学习 ", "数据挖掘", "", "机器学习",
                                                        " 神经网络", "TP18", "TP391", "遥感"}));

    // The unit lists end with "@"-joined names; "丂" ends in the byte of "@".
    EXPECT_EQ(UnitNameValues(Reply("guidance-units.txt")).Lines(),
              (Lines{"清华大学", "北京大学", " 清华大学 ", "浙江大学", "分校", "复旦大学",
                     "丂丂研究所", "武汉大学"}));

    EXPECT_EQ(CDataValues("<![CDATA[a%b%a]]>").Lines(), (Lines{"a", "b"}));
    EXPECT_EQ(UnitNameValues("<单位名称><![CDATA[甲@乙]]></单位名称>").Lines(),
              (Lines{"甲", "乙"}));
}

TEST(RepliesTest, CDataListsCompareLikeTheirListIgnoringAsciiCase) {
    EXPECT_EQ(CDataValues("<![CDATA[Tp18%tp18%TP18%x]]>").Lines(), (Lines{"Tp18", "x"}));
    EXPECT_EQ(SplitSections("CDATA[Ab]]CDATA[aB%c]]").Lines(), (Lines{"Ab", "c"}));
    // A name list that equals a listed piece is skipped as a whole.
    EXPECT_EQ(UnitNameValues("<单位名称><![CDATA[甲@乙%甲@乙]]></单位名称>").Lines(),
              (Lines{"甲@乙"}));
}

// Guidance replies of megabytes: each reader reads the text once and looks
// every piece up in constant time. Quadratic work, in the searches or in the
// look-ups of thousands of long names, would take minutes here.
TEST(RepliesTest, MegabyteRepliesAreReadInLinearTime) {
    std::string longName;
    while (longName.size() < 400)
        longName += "科技文献检索与知识发现";
    std::string cdata, units;
    int sections = 0;
    for (; cdata.size() < (3u << 20); ++sections) {
        const std::string n = IntToStr(sections);
        cdata += "<![CDATA[" + longName + n + "%" + n + longName + "]]>\r\n";
        units += "<单位名称><![CDATA[" + longName + n + "%" + n + longName + "@分部]]></单位名称>";
    }
    struct Reader {
        const char* name;
        std::function<int()> count;
        int expected;
    };
    const Reader readers[] = {
        {"CDataValues", [&] { return CDataValues(cdata).Count(); }, 2 * sections},
        {"SplitSections", [&] { return SplitSections(cdata).Count(); }, 2 * sections},
        {"SplitSections at %", [&] { return SplitSections(cdata, "%").Count(); }, 2 * sections},
        // The name lists' names are added as they come, repeated ones too.
        {"UnitNameValues", [&] { return UnitNameValues(units).Count(); }, 3 * sections},
    };
    for (const Reader& reader : readers) {
        // Processor time, so that tests running beside this one do not count.
        const std::clock_t start = std::clock();
        EXPECT_EQ(reader.count(), reader.expected) << reader.name;
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 3.0) << reader.name;
    }
}

TEST(RepliesTest, CDataListsOfBrokenReplies) {
    const std::vector<std::string> broken = {
        "",
        "no section at all",
        "<![CDATA[a%b", // never closed
        "CDATA[",
    };
    for (const std::string& text : broken) {
        EXPECT_EQ(CDataValues(text).Count(), 0) << text;
        EXPECT_EQ(UnitNameValues(text).Count(), 0) << text;
    }
    // A CDATA section that is no unit name, and one cut off in its closing tag.
    EXPECT_EQ(UnitNameValues("<名称><![CDATA[a%b]]></名称>").Count(), 0);
    EXPECT_EQ(UnitNameValues("<单位名称><![CDATA[a%b]]></单位").Count(), 0);
    EXPECT_EQ(SplitSections("CDATA[a%b").Count(), 0);
    EXPECT_EQ(SplitSections("no section").Count(), 0);
    // Sections before a broken one still count.
    EXPECT_EQ(CDataValues("<![CDATA[a]]><![CDATA[b").Lines(), (Lines{"a"}));
}

TEST(RepliesTest, PiecesBeyondTheWindowAndCutPiecesAreLeftOut) {
    const std::string x995(995, 'x'), x996(996, 'x');
    struct Case {
        std::string content;
        Lines expected;
    };
    const std::vector<Case> cases = {
        // 1000 bytes behind the first "%": all of it counts.
        {"head%" + x995 + "%tail", {"head", x995, "tail"}},
        // One byte more: "tail" is cut, and its fragment is no entry.
        {"head%" + x996 + "%tail", {"head", x996}},
        // The window ends right at a "%": "tail" is whole, "more" lies beyond.
        {"head%" + x995 + "%tail%more", {"head", x995, "tail"}},
        // A cut through a Chinese character leaves no half character behind.
        {"head%" + x996 + "%中文名", {"head", x996}},
        // The first piece is never cut.
        {std::string(1500, 'y') + "%z", {std::string(1500, 'y'), "z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDataValues("<![CDATA[" + c.content + "]]>").Lines(), c.expected)
            << c.content.size();
        // The unit list reads through the same window; a cut name list is lost.
        EXPECT_EQ(UnitNameValues("<单位名称><![CDATA[" + c.content + "]]></单位名称>").Lines(),
                  c.expected)
            << c.content.size();
    }
}

} // namespace
} // namespace korim
