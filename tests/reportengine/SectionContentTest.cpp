// What the section threads make of their replies, without threads: trend
// tables, the thesaurus card, the topic trend chart, the co-occurrence tables,
// the all-pages fetch and the record-link rewrite.
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportengine/sections/SearchContent.h"
#include "reportengine/sections/ThesaurusSections.h"
#include "reportengine/sections/TrendTables.h"
#include "tests/reportengine/TrendTestData.h"
#include "tests/reportmodel/WordTableReader.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionThreadReplies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using test::ReadWordTable;
using test::TenYearReply;
using test::TrendHtmlRows;
using Row = std::vector<std::string>;

// Sets SearchLinkBase for a test and puts it back.
class ScopedLinkBase {
public:
    // The settings_ member is constructed before this body runs, so it is already in place when
    // SearchLinkBase is changed.
    explicit ScopedLinkBase(const std::string& base) { SearchLinkBase.Set(base); }

private:
    test::ScopedSettings settings_;
};

// Counts 3, 5, 2 from 2001 give running totals 3, 8, 10. Growth divides a year's count by the
// running total before it, so 2002 is 5/3 ≈ 167% and 2003 is 2/8 = 25%. The first year has nothing
// before it and shows 0%.
TEST(TrendTables, RunningTotalsAndGrowth) {
    std::vector<TrendRow> rows;
    ASSERT_TRUE(ReadTrendRows(TenYearReply(2001, {"3", "5", "2"}), rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Cumulative, "8");
    EXPECT_EQ(rows[2].Cumulative, "10");
    // The parsed table has a heading row plus ten year rows, hence eleven rows.
    const std::vector<Row> html = TrendHtmlRows(TrendTableHtml(2001, rows));
    ASSERT_EQ(html.size(), 11u);
    EXPECT_EQ(html[0], (Row{"年代", "文献量", "累积量", "增长率"}));
    EXPECT_EQ(html[1], (Row{"2001", "3", "3", "0%"}));
    EXPECT_EQ(html[2], (Row{"2002", "5", "8", "167%"}));
    EXPECT_EQ(html[3], (Row{"2003", "2", "10", "25%"}));
    // Always ten years; years beyond the rows have empty cells.
    EXPECT_EQ(html[10], (Row{"2010", "", "", ""}));

    struct Case {
        const char* count;
        const char* before;
        const char* growth;
    };
    // TrendGrowth divides count by before and rounds to a whole percent. 3/2 gives 150%, 1/200 =
    // 0.5% shows as 1%, and 1/300 ≈ 0.33% shows as 0%. A zero or empty before value gives 0%
    // rather than a division.
    for (const Case& c : std::vector<Case>{{"5", "0", "0%"},
                                           {"0", "0", "0%"},
                                           {"1", "300", "0%"},
                                           {"1", "200", "1%"},
                                           {"3", "2", "150%"},
                                           {"7", "", "0%"}})
        EXPECT_EQ(TrendGrowth(c.count, c.before), c.growth) << c.count << "/" << c.before;

    // A year that starts with no documents: the next year's growth has no
    // cumulative count to divide by.
    ASSERT_TRUE(ReadTrendRows(TenYearReply(2001, {"0", "4", "", "4"}), rows));
    // Traced from counts 0, 4, "", 4: 2002 divides by a running total of 0 and shows 0%. The empty
    // 2003 count is shown as 0 and keeps the total at 4, so 2004 is 4/4 = 100% with a total of 8.
    EXPECT_EQ(TrendHtmlRows(TrendTableHtml(2001, rows))[2], (Row{"2002", "4", "4", "0%"}));
    EXPECT_EQ(TrendHtmlRows(TrendTableHtml(2001, rows))[3], (Row{"2003", "0", "4", "0%"}));
    EXPECT_EQ(TrendHtmlRows(TrendTableHtml(2001, rows))[4], (Row{"2004", "4", "8", "100%"}));
}

TEST(TrendTables, UnreadableRepliesKeepWhatWasRead) {
    std::vector<TrendRow> rows;
    // An empty reply fails and leaves rows empty, and a reply cut off before its closing tags also
    // fails.
    EXPECT_FALSE(ReadTrendRows("", rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(ReadTrendRows("<RMSCluster><TP>3</TP>", rows));
    // Reading stops with false at the unreadable "many", yet the 2001 row read before it is kept
    // in rows.
    EXPECT_FALSE(ReadTrendRows(TenYearReply(2001, {"3", "many", "2"}), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Count, "3");
    // No rows: ten empty years.
    const std::vector<Row> html = TrendHtmlRows(TrendTableHtml(1999, {}));
    ASSERT_EQ(html.size(), 11u);
    EXPECT_EQ(html[1], (Row{"1999", "", "", ""}));
}

// Twelve counts are given from 2004, but the Word table keeps ten years, 2004 to 2013. By 2013 the
// total is 3+5+2 plus seven 1s = 17, and its growth is 1/16 = 6.25%, shown as 6%.
TEST(TrendTables, WordTableHasOneRowPerYearFromTheSectionsFirstYear) {
    std::vector<TrendRow> rows;
    ASSERT_TRUE(ReadTrendRows(
        TenYearReply(2004, {"3", "5", "2", "1", "1", "1", "1", "1", "1", "1", "1", "9"}), rows));
    const std::string word = TrendTableWord(2004, rows);
    EXPECT_THAT(test::WordTableProblems(word), ::testing::IsEmpty());
    const test::WordTable table = ReadWordTable(word);
    ASSERT_TRUE(table.parsed) << table.error;
    ASSERT_EQ(table.rows.size(), 11u);
    EXPECT_EQ(table.rows[0], (Row{"年代", "文献量", "累积量", "增长率"}));
    EXPECT_EQ(table.rows[2], (Row{"2005", "5", "8", "167%"}));
    EXPECT_EQ(table.rows[10], (Row{"2013", "1", "17", "6%"}));
    // With no rows the Word table holds only its heading row, unlike the HTML table's ten empty
    // years.
    EXPECT_EQ(ReadWordTable(TrendTableWord(2004, {})).rows.size(), 1u);
}

// --- thesaurus card, trend chart, co-occurring words ---

// A reply of REC records in the record wrapper whose children are the texts.
std::string RecordsReply(const std::vector<Row>& records) {
    // Each record's fields become elements F0, F1, and so on, in order with markup-escaped text,
    // so the section code can read them by position. The TotalHitRec meta line carries the record
    // count ahead of the wrapped records.
    std::string recs;
    for (const Row& record : records) {
        recs += "<REC>";
        for (size_t i = 0; i < record.size(); ++i)
            recs += "<F" + IntToStr(static_cast<long long>(i)) + ">" + EscapeMarkup(record[i]) +
                    "</F" + IntToStr(static_cast<long long>(i)) + ">";
        recs += "</REC>";
    }
    return "<meta name=\"TotalHitRec\" content=\"" +
           IntToStr(static_cast<long long>(records.size())) + "\">\n" + standin::WrapRecords(recs);
}

// The Chinese term fills fields 1 and 2 and the English term field 3. The '%'-separated values in
// fields 6, 8 and 10's neighbours check how lists are split and joined with spaces in the card.
Row ThesaurusRecord(const std::string& chinese, const std::string& english) {
    return {"T1",          chinese, chinese,     english, "py",  "TP18",
            "甲乙丙%丁戊", "己",    "上位%上二", "下位",  "庚辛"};
}

TEST(ThesaurusCard, SevenRowsPerRecordInBothForms) {
    // The reply is the test service's thesaurus answer for the term, encoded to UTF-8 for the call
    // and decoded back before the card reads it.
    const std::string reply = Utf8Decode(standin::ThesaurusAnswer(Utf8Encode("锂离子电池"), 20));
    const std::string html = ThesaurusCardHtml(reply);
    EXPECT_EQ(CountSubstr(html, "<table class=\"tablec\">"), 1);
    // Each card has seven rows, each opened by a tab-indented <tr> followed by CRLF.
    EXPECT_EQ(CountSubstr(html, "\t<tr>\r\n"), 7);
    EXPECT_NE(html.find("\t\t<th><span>中文词：</span></th>\r\n\t\t<td>锂离子电池</td>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<td>Lithium-ion batteries</td>"), std::string::npos);
    EXPECT_NE(html.find("<th><span>拼音：</span></th>\r\n\t\t<td>li li zi dian chi</td>"),
              std::string::npos);
    EXPECT_TRUE(html.ends_with("</table>"));

    const std::string word = ThesaurusCardWord(reply);
    // The Word form puts each of the seven rows in its own paragraph and wraps field values in
    // CDATA.
    EXPECT_EQ(CountSubstr(word, "<w:p>"), 7);
    EXPECT_NE(word.find("<w:t>拼　音：</w:t>"), std::string::npos);
    EXPECT_NE(word.find("<w:t><![CDATA[TM912]]></w:t>"), std::string::npos);
    // The fragment is wrapped in a w:body that declares the w and wx prefixes, so the parser can
    // check it is well-formed XML.
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadXml("<w:body xmlns:w=\"w\" xmlns:wx=\"wx\">" + word + "</w:body>"))
        << doc.ErrorText();

    // Two records, two cards one after the other.
    EXPECT_EQ(CountSubstr(ThesaurusCardHtml(RecordsReply(
                              {ThesaurusRecord("甲", "a"), ThesaurusRecord("乙", "b")})),
                          "</table>"),
              2);
}

TEST(ThesaurusCard, WordListsAndEscapedFields) {
    // The Chinese term holds a full-width asterisk, which the card drops. The English field holds
    // markup and a CDATA terminator: the HTML form escapes them, and the Word form must keep them
    // as readable text.
    const std::string reply = RecordsReply({ThesaurusRecord("石墨＊烯", "<b>R&D</b>]]>x")});
    const std::string html = ThesaurusCardHtml(reply);
    EXPECT_NE(html.find("<td>石墨烯</td>"), std::string::npos) << "full-width asterisk removed";
    EXPECT_NE(html.find("<td>&lt;b&gt;R&amp;D&lt;/b&gt;]]&gt;x</td>"), std::string::npos);
    // Fields 6, 7 and 10 land in one cell, with the '%' inside field 6 turned into a space like
    // the gaps between fields.
    EXPECT_NE(html.find("<td>甲乙丙 丁戊 己 庚辛</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>上位 上二</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>下位</td>"), std::string::npos);
    const std::string word = ThesaurusCardWord(reply);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<w:body xmlns:w=\"w\" xmlns:wx=\"wx\">" + word + "</w:body>"))
        << doc.ErrorText();
    // The text read back from the parsed Word XML matches the original, so the "]]>" inside the
    // field did not end the CDATA early.
    EXPECT_NE(doc.DocumentElement().Text().find("<b>R&D</b>]]>x"), std::string::npos);
    // Nothing readable: no card.
    for (const char* bad : {"", "<Quillorbent><REC>", "no records"}) {
        // Empty, unterminated and record-less replies all give an empty card in both forms.
        EXPECT_EQ(ThesaurusCardHtml(bad), "") << bad;
        EXPECT_EQ(ThesaurusCardWord(bad), "") << bad;
    }
}

Row TrendRecord(const std::string& name, const std::string& years, const std::string& coWords) {
    // The series name is field 0, the year counts field 5 and the co-occurring words field 10.
    // Both lists use "^a term ^b count" items separated by ';'.
    return {name, "", "", "", "", years, "", "", "", "", coWords};
}

TEST(TopicTrendChart, SeriesNamesAreEscapedAsTheItems) {
    const std::string reply = RecordsReply(
        {TrendRecord("R&D \"x\"", "^a2001^b4", ""), TrendRecord("A<B>", "^a2002^b1", "")});
    std::string names;
    const std::string xml = TopicTrendChartXml(reply, "2001", names);
    // names joins the escaped series names with "##", and each item's mySeries attribute carries
    // the same escaped text.
    EXPECT_EQ(names, "R&amp;D &quot;x&quot;##A&lt;B&gt;");
    EXPECT_NE(xml.find("<item mySeries=\"R&amp;D &quot;x&quot;\"  myCategory=\"2001\""),
              std::string::npos);
}

TEST(TopicTrendChart, TenYearsPerSeriesFromTheBaseYear) {
    // From base 2001, Rx's 2002 and 2005 show as 0 (absent and empty), while 2011 falls past the
    // ten-year window and is dropped. Each series gives ten items in its own <items> group, hence
    // twenty items in two groups.
    const std::string reply =
        RecordsReply({TrendRecord("Rx", "^a2001^b4;^a2003^b7;^a2005^b;^a2010^b2;^a2011^b9", ""),
                      TrendRecord("Ry", "^a2002^b1", "")});
    std::string names;
    const std::string xml = TopicTrendChartXml(reply, "2001", names);
    EXPECT_EQ(names, "Rx##Ry");
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>"));
    EXPECT_TRUE(xml.ends_with("</items></itemxm>"));
    EXPECT_EQ(CountSubstr(xml, "<items>"), 2);
    EXPECT_EQ(CountSubstr(xml, "<item "), 20);
    EXPECT_NE(xml.find("<item mySeries=\"Rx\"  myCategory=\"2001\" myData=\"4\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<item mySeries=\"Rx\"  myCategory=\"2002\" myData=\"0\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<item mySeries=\"Rx\"  myCategory=\"2005\" myData=\"0\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<item mySeries=\"Rx\"  myCategory=\"2010\" myData=\"2\"/>"),
              std::string::npos);
    EXPECT_EQ(xml.find("myCategory=\"2011\""), std::string::npos);
    EXPECT_NE(xml.find("<item mySeries=\"Ry\"  myCategory=\"2002\" myData=\"1\"/>"),
              std::string::npos);

    // Without a base year: this year - 10.
    test::ScopedFixedNow now(DateTime{2012, 3, 4, 5, 6, 7, 0});
    // With the clock fixed in 2012 and no base year, the window is 2002 to 2011, so Rx's 2011
    // count now appears and 2001 drops out.
    const std::string fallback = TopicTrendChartXml(reply, "", names);
    EXPECT_NE(fallback.find("myCategory=\"2002\""), std::string::npos);
    EXPECT_NE(fallback.find("myCategory=\"2011\""), std::string::npos);
    EXPECT_EQ(fallback.find("myCategory=\"2001\""), std::string::npos);
    // No records: an item XML without groups.
    EXPECT_EQ(TopicTrendChartXml("not xml", "2001", names),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm></itemxm>");
    // An unreadable reply also clears the names left from the previous call.
    EXPECT_EQ(names, "");
}

TEST(CoWordTables, TwentyLargestTermsLinkedToTheirSearch) {
    // Links append "100&q=" and the form-encoded UTF-8 term to this base, as the expected prefix
    // on the first link shows.
    ScopedLinkBase base("http://site/s/R.aspx?src=c9&c=");
    std::string items;
    for (int i = 1; i <= 25; ++i)
        items += "^a词语" + IntToStr(i) + "^b" + IntToStr(i) + ";";
    // Two-character terms are skipped; equal terms are summed over records.
    const std::string reply = RecordsReply(
        {TrendRecord("A", "", items + "^a遥感^b99"), TrendRecord("B", "", "^a词语1^b50")});
    // 词语1 sums to 1+50 = 51 across the two records and comes first as the largest. 遥感 has two
    // characters and is skipped despite its 99. The twenty kept are 51 and 25 down to 7, so 词语6
    // and below are dropped.
    const std::string html = CoWordTableHtml(reply);
    EXPECT_TRUE(html.starts_with("<table><tr><td><a HREF=http://site/s/R.aspx?src=c9&c=100&q=" +
                                 FormEncode(Utf8Encode("词语1")) +
                                 " TARGET=_BLANK>词语1(51)</a>"
                                 "&nbsp;&nbsp;"))
        << html;
    // All links sit in one cell, each followed by two non-breaking spaces.
    EXPECT_TRUE(html.ends_with("&nbsp;&nbsp;</td></tr></table>"));
    EXPECT_EQ(CountSubstr(html, "<a HREF="), 20);
    EXPECT_EQ(html.find("遥感"), std::string::npos);
    EXPECT_EQ(html.find(">词语6("), std::string::npos) << "only the twenty largest";
    EXPECT_NE(html.find(">词语7(7)"), std::string::npos);

    EXPECT_THAT(test::WordTableProblems(CoWordTableWord(reply)), ::testing::IsEmpty());
    const test::WordTable word = ReadWordTable(CoWordTableWord(reply));
    ASSERT_TRUE(word.parsed) << word.error;
    // The Word table has a heading row of rank, term and frequency, then one row per term. Its
    // frequency cell may carry padding, hence the Trim.
    ASSERT_EQ(word.rows.size(), 21u);
    EXPECT_EQ(word.rows[0], (Row{"序号", "主题共现词", "词频"}));
    EXPECT_EQ(word.rows[1][1], "词语1");
    EXPECT_EQ(Trim(word.rows[1][2]), "51");
    // Every term cell carries a hyperlink, and its target is the same URL the HTML link uses.
    ASSERT_EQ(word.links.size(), 20u);
    EXPECT_EQ(word.links[0],
              "http://site/s/R.aspx?src=c9&c=100&q=" + FormEncode(Utf8Encode("词语1")));

    // Nothing readable: the heading row alone, an empty link cell.
    EXPECT_EQ(CoWordTableHtml("<x"), "<table><tr><td></td></tr></table>");
    // An unreadable reply gives an HTML table with one empty cell and a Word table with only its
    // heading row.
    EXPECT_EQ(ReadWordTable(CoWordTableWord("<x")).rows.size(), 1u);
}

TEST(CoWordTables, TermsAreEscaped) {
    ScopedLinkBase base("http://site/s/R.aspx?src=c9&c=");
    // The HTML escapes the term "<b>&x", while the parsed Word table gives it back unescaped.
    const std::string reply = RecordsReply({TrendRecord("A", "", "^a<b>&x^b3")});
    EXPECT_NE(CoWordTableHtml(reply).find(" TARGET=_BLANK>&lt;b&gt;&amp;x(3)</a>"),
              std::string::npos);
    const test::WordTable word = ReadWordTable(CoWordTableWord(reply));
    ASSERT_TRUE(word.parsed) << word.error;
    EXPECT_EQ(word.rows.at(1).at(1), "<b>&x");
}

// --- the all-pages fetch and the record links ---

struct PagedService {
    // With 7 hits at 3 per page, the service serves pages 1, 2 and 3 holding 3, 3 and 1 records.
    // asked logs every page requested, in order.
    int hits = 7;
    int perPage = 3;
    std::vector<int> asked;
    std::string Page(int page) {
        asked.push_back(page);
        return Utf8Decode(standin::AllPagesAnswer("q", "204", hits, page, perPage));
    }
};

std::vector<std::string> RecordIds(const std::string& content) {
    XmlDocument doc;
    // Everything before the XML declaration, such as the meta line, is skipped. The id of each REC
    // is the text of its first child.
    EXPECT_TRUE(doc.LoadXml(content.substr(content.find("<?xml")))) << doc.ErrorText();
    std::vector<std::string> ids;
    for (const XmlNode& rec : doc.SelectNodes("Quillorbent/Searchset/REC"))
        ids.push_back(rec.Child(0).Text());
    return ids;
}

TEST(AllPagesFetch, JoinsThePagesIntoOneWrapper) {
    const auto never = [] { return false; };
    // Start pages 0 and 1 both begin at page 1. The joined result has one wrapper and one leading
    // meta line giving the total of 7.
    for (int start : {0, 1}) {
        PagedService service;
        const std::string content = FetchEveryPage(
            start, [&](int page) { return service.Page(page); }, never);
        EXPECT_EQ(service.asked, (std::vector<int>{1, 2, 3})) << "start " << start;
        EXPECT_EQ(CountSubstr(content, "<Quillorbent>"), 1);
        EXPECT_EQ(CountSubstr(content, "</Searchset></Quillorbent>"), 1);
        EXPECT_TRUE(content.starts_with("<meta name=\"TotalHitRec\" content=\"7\">"));
        EXPECT_EQ(RecordIds(content),
                  (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6", "R7"}));
    }
    // A later start page fetches from there on.
    PagedService later;
    // Starting at page 2 skips page 1 and yields only R4 to R7.
    EXPECT_EQ(RecordIds(FetchEveryPage(
                  2, [&](int page) { return later.Page(page); }, never)),
              (std::vector<std::string>{"R4", "R5", "R6", "R7"}));
}

TEST(AllPagesFetch, EndsAtAPageWithoutHitsOrMetaAndWhenStopped) {
    const auto never = [] { return false; };
    PagedService none;
    none.hits = 0;
    // A first page with no hits ends the fetch after one request and returns an empty string.
    EXPECT_EQ(FetchEveryPage(
                  1, [&](int page) { return none.Page(page); }, never),
              "");
    EXPECT_EQ(none.asked.size(), 1u);

    // The second page fails: what was gathered stays.
    PagedService broken;
    // Page 2 comes back empty, which ends the fetch while keeping page 1's three records.
    const std::string content = FetchEveryPage(
        1, [&](int page) { return page == 1 ? broken.Page(page) : std::string(); }, never);
    EXPECT_EQ(RecordIds(content), (std::vector<std::string>{"R1", "R2", "R3"}));

    // Stopped after the first page: no second request.
    PagedService stopped;
    bool stop = false;
    FetchEveryPage(
        1,
        [&](int page) {
            // The flag is set during the first page's request. The stop check runs before the next
            // request, so page 2 is never asked for.
            stop = true;
            return stopped.Page(page);
        },
        [&] { return stop; });
    EXPECT_EQ(stopped.asked, (std::vector<int>{1}));
}

TEST(RecordLinks, CarryTheClientIdentifier) {
    const std::string reply = "<li><a href=\"http://h/s/R.aspx?q=R1\">a</a></li>"
                              "<li><a href=\"http://h/s/R.aspx?q=R2\">b</a></li>";
    // The client id is inserted as src=<id>& before the q parameter. With the third argument true,
    // that ampersand is written as &amp;.
    EXPECT_EQ(RewriteRecordLinks(reply, "id7", false),
              "<li><a href=\"http://h/s/R.aspx?src=id7&q=R1\">a</a></li>"
              "<li><a href=\"http://h/s/R.aspx?src=id7&q=R2\">b</a></li>");
    EXPECT_EQ(CountSubstr(RewriteRecordLinks(reply, "id7", true), "aspx?src=id7&amp;q="), 2);
    EXPECT_EQ(CountSubstr(RewriteRecordLinks(reply, "", false), "aspx?src=&q="), 2);
    // An empty id still leaves "src=&", and "$1\0" is inserted literally rather than read as
    // replacement references.
    EXPECT_EQ(CountSubstr(RewriteRecordLinks(reply, "$1\\0", false), "aspx?src=$1\\0&q="), 2);

    ScopedLinkBase base("http://site/s/R.aspx?src=K42&c=");
    // RecordLinkClientId takes the src value out of SearchLinkBase, here K42. An empty base gives
    // an empty id.
    EXPECT_EQ(RecordLinkClientId(), "K42");
    SearchLinkBase.Set("");
    EXPECT_EQ(RecordLinkClientId(), "");
}

} // namespace
} // namespace korim
