/*
 * Tests for the person report's section documents. The fixture opens a report run in Word or HTML
 * form, and each test stores canned replies under section codes in it. StorePersonRun fills every
 * code that a full person run uses. The first test renders the whole trigger list in both forms
 * and counts the documents. Later tests check the citation step on hand-built records, its empty
 * case, the introduction fallback, the linked count cells and the mapping from trigger to
 * document. DocumentRows, Rec and RecordsReply build the record replies and read back the WordML
 * tables that these tests compare.
 */
#include "reportmodel/PersonSections.h"

#include "common/service/DbCodes.h"
#include "common/service/Replies.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/TermItems.h"
#include "tests/reportmodel/OrgPersonSectionsFixture.h"
#include "tests/reportmodel/WordTableReader.h"
#include "testservice/SyntheticData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korim {
namespace {

// The person query that every section search uses; the cited and citing queries below feed only
// the citation replies p11.1 and p11.3.
const std::string PersonQuery = "(AU:张三)";
const std::string CitedQuery = "(CITED:张三)";
const std::string CitingQuery = "(CITING:张三)";

// The rows of every table of a WordML document, each as its cells' texts.
std::vector<std::vector<std::string>> DocumentRows(const std::string& utf8) {
    XmlDocument xml;
    std::vector<std::vector<std::string>> rows;
    // A document that fails to parse gives no rows instead of stopping the test, so the test sees
    // it as a row-count mismatch.
    if (!xml.LoadXmlUtf8(utf8))
        return rows;
    for (const XmlNode& row : xml.SelectNodes("//w:tr")) {
        std::vector<std::string> cells;
        // Cells are taken in document order; a row without w:tc children still adds an empty row,
        // which keeps row indexes lined up with the table.
        for (const XmlNode& cell : row.SelectNodes("w:tc"))
            cells.push_back(cell.Text());
        rows.push_back(cells);
    }
    return rows;
}

// A REC record of twenty children "F0".."F19" holding the given texts.
std::string Rec(const std::map<int, std::string>& children) {
    std::string rec = "<REC>";
    for (int i = 0; i < 20; ++i) {
        const auto it = children.find(i);
        const std::string name = "F" + IntToStr(i);
        // Indexes missing from the map still get an element with an empty CDATA body, so every
        // record has all twenty children in order; the tests below rely on fixed indexes such as
        // 17, 5, 4 and 18.
        rec += "<" + name + "><![CDATA[" + (it == children.end() ? "" : it->second) + "]]></" +
               name + ">";
    }
    return rec + "</REC>";
}

std::string RecordsReply(const std::string& records) {
    // Wraps the records as one page of nine hits in one database; these meta counts stay the same
    // whatever records are passed.
    return "<meta name=\"TotalHitRec\" content=\"9\">\n<meta name=\"TotalPage\" content=\"1\">\n"
           "<meta name=\"DbnameCount\" content=\"MDS_DATA=9,\">\n" +
           RecPageWrapper(records);
}

class PersonSectionsTest : public test::OrgPersonSectionsTest {
protected:
    void SetUp() override {
        OrgPersonSectionsTest::SetUp();
        // Set after the base SetUp so that this base is in force for the whole test; the Word
        // probe of p1.1 and the count-cell links both expect it as their prefix.
        SearchLinkBase.Set("http://site.example/s/R.aspx?src=K&c=");
    }
    void Begin(const std::string& format) {
        // Opens a person report in the given format; the loops below call it once per case, before
        // that case stores its replies.
        SectionRenderTest::Begin(ReportKind::Person, format, {"甲大学", "张(三)", "", "", ""});
    }

    // A small table holding one name: WordML or HTML by format.
    std::string NameTable(const std::string& name) {
        // The HTML form is a bare one-cell table; the Word form goes through RankingTableWord with
        // a fixed count of 5.
        if (!Word())
            return "<table><tr><td>" + name + "</td></tr></table>";
        RankingTableLayout layout;
        layout.NameHeading = "名称";
        layout.CountHeading = "次数";
        return RankingTableWord(layout, {{PlainTextRuns(name), "5"}});
    }

    // Every content a person run stores, made from the stand-in's answers.
    void StorePersonRun() {
        const std::string& q = PersonQuery;
        Probe("p0.3", Utf8Encode("张三"));
        Store("p1.1", Search("12", "1", "11", q), standin::ProfileText(Utf8Encode(q)));
        // HTML keeps the p1.1 value whole, while Word probes it for the RptType2 marker and for a
        // hyperlink on the SetUp base, whose & appears escaped as &amp;.
        if (!Word())
            KeepsValueWhole("p1.1");
        if (Word()) {
            Probe("p1.1", "<!--RptType2-->");
            Probe("p1.1", "<w:hlink w:dest=\"http://site.example/s/R.aspx?src=K&amp;c=");
        }
        StoreDocTypeCounts("p", q);
        // Each section code is paired with a cluster database code, and the text stored with it is
        // the first term of that cluster reply.
        for (const auto& [code, rms] :
             std::vector<std::pair<std::string, std::string>>{{"p3.1.1", "301"},
                                                              {"p3.2.1", "302"},
                                                              {"p3.3.1", "303"},
                                                              {"p3.4.1", "310"},
                                                              {"p3.5.1", "311"}}) {
            const std::string reply = Cluster(rms, "440", q, "0", "2");
            Store(code, reply, FirstTerm(reply, 0));
        }
        // A fixed value is stored as both the reply and its text.
        Store("p3.1.2", "1717", "1717");
        StoreTermChart("p3.1.3", Cluster("301", "400", q));
        StoreTermChart("p3.2.2", Cluster("302", "学位级别", q, "200", "3"));
        const std::vector<std::pair<std::string, std::string>> lists = {
            {"p3.1.4", "204"}, {"p3.2.3", "102"}, {"p3.3.2", "103"}, {"p3.4.2", "110"},
            {"p3.5.2", "111"}, {"p4.1.1", "105"}, {"p4.2.1", "104"}, {"p10.2", "112"}};
        for (const auto& [code, db] : lists)
            StoreSearch(code, db, "1", "11", q);
        // p6.1 depends on the format: Word stores a one-name table, while HTML only probes for the
        // flash page name.
        if (Word())
            Store("p6.1", NameTable("李四合作"), Utf8Encode("李四合作"));
        else
            Probe("p6.1", "FlashIndexNew.aspx");
        // Subject cluster codes are turned into captions before the chart XML is built; the text
        // checked is the caption for the code T.
        const std::string subjects = Cluster("301", "学科", q, "0", "3");
        StoreChartXml("p7.1",
                      TMyFunFlash::TermChartXml(TMyFunRptMain3Common::ClcCodesToCaptions(subjects)),
                      Utf8Encode(TMyFunRptMain3Common::ClcCaption("T")));
        // Keywords come from a narrowed query; the first term is decoded for the table but stays
        // encoded as the stored text.
        const std::string keywords = Cluster("301", "400", q + "*kw");
        Store("p8.1", NameTable(Utf8Decode(FirstTerm(keywords, 0))), FirstTerm(keywords, 0));
        const std::string media = Cluster("312", "十年", q, "200", "3");
        StoreChartXml("p10.1", TMyFunFlash::TermChartXml(media), FirstTerm(media, 0));

        // The citation replies come straight from the search service (200 records from offset 0)
        // and have no stored text; p11.3_1 holds a fixed 2.
        Store("t5.1_J", TMyFunIISBase().SearchData("2", "204", "0", q, 0, 200, false), "");
        Store("p11.1", TMyFunIISBase().SearchData("2", "205", "0", CitedQuery, 0, 200, false), "");
        Store("p11.3", TMyFunIISBase().SearchData("2", "205", "0", CitingQuery, 0, 200, false), "");
        Store("p11.3_1", "2", "");
        // Every cited record cites one of the person's first three papers.
        const int papers = std::min(standin::CitationHitCount(Utf8Encode(q)), 10);
        Probe("t5.1_J", Utf8Encode("张三"));
        Probe("t5.1_J", "<w:t>" + IntToStr(papers) + "</w:t>");
        Probe("t5.1_J",
              "<w:t>" + IntToStr(standin::CitationHitCount(Utf8Encode(CitedQuery))) + "</w:t>");
        // Each citation document is probed for one known entry from the synthetic title or author
        // lists.
        Probe("p11.1", synthetic::Titles()[0]);
        Probe("p11.2", synthetic::Authors()[0]);
        Probe("p11.3", synthetic::Authors()[2]);
    }
};

TEST_F(PersonSectionsTest, EveryDocumentOfBothEditionsShowsTheStandInValues) {
    struct Case {
        const char* format;
        SectionBuilder build;
        size_t documents;
    };
    // The same stored run must render 24 documents in Word and 22 in HTML.
    const std::vector<Case> cases = {{FormatWord, PersonSectionDocuments().buildWord, 24},
                                     {FormatHtmlFlash, PersonSectionDocuments().buildHtml, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Begin(c.format);
        StorePersonRun();
        // The ranking documents come from the t5.1_J step, under names of their own.
        std::vector<SectionTriggerRow> rows;
        // Pos is one-based, so a result of 1 means the code starts with p11.; those rows are left
        // out, and in Word their documents are read back from the run's own file names.
        for (const SectionTriggerRow& row : PersonSectionTriggers())
            if (Pos("p11.", row.code) != 1)
                rows.push_back(row);
        EXPECT_EQ(RenderAll(rows, c.build).size(), c.documents);
        if (Word()) {
            CheckDocument("p11.1", ReadDocument(Report().CitedPapersDocFile.Get()));
            CheckDocument("p11.2", ReadDocument(Report().CitedAuthorsDocFile.Get()));
            CheckDocument("p11.3", ReadDocument(Report().CitingAuthorsDocFile.Get()));
        }
    }
}

// Six paper titles (one repeated in other case), eight citation records of
// which seven cite the person's papers, four records of citing authors.
TEST_F(PersonSectionsTest, CitationStepOnAHandWorkedFixture) {
    Begin(FormatWord);
    std::string papers;
    // Alpha and alpha count as the same paper, which leaves five distinct titles.
    for (const char* title : {"Alpha", "Beta--One", "Gamma", "alpha", "Delta", "Epsilon"})
        papers += "<REC><中文标题>" + std::string(title) + "</中文标题></REC>";
    Store("t5.1_J", RecordsReply(papers), "");
    std::string cited;
    // Beta--One and Beta-One are counted as one paper; the record citing Unknown matches no paper,
    // and the last Alpha record has no citing author.
    const std::vector<std::pair<std::string, std::string>> citations = {
        {"Alpha", "Li"},   {"Alpha", "Wang"},    {"Beta--One", "Li"}, {"Alpha", "Li"},
        {"Gamma", "Zhao"}, {"Beta-One", "Wang"}, {"Unknown", "Chen"}, {"Alpha", ""}};
    for (const auto& [title, citing] : citations)
        cited += Rec({{17, title}, {5, citing}});
    Store("p11.1", RecordsReply(cited), "");
    std::string citing;
    for (const auto& [title, author] : std::vector<std::pair<std::string, std::string>>{
             {"Alpha", "Zhang"}, {"Gamma", "Zhang"}, {"Gamma", "Liu"}, {"Other", "Sun"}})
        citing += Rec({{4, title}, {18, author}});
    Store("p11.3", RecordsReply(citing), "");
    Store("p11.3_1", "2", "");

    // The indicator rows go to the named file, and the three citation tables go to the run's own
    // document files.
    BuildCitationSections(Run(), "indicators.doc");
    // Cited papers: Alpha 4, Beta-One 2, Gamma 1 of five papers: h 2, sum 7,
    // 7 / 5 = 1.4, highest 4, lowest 1, 2 self-citations of 7 = 28.6 %.
    const auto indicators = DocumentRows(ReadDocument("indicators.doc"));
    // h is 2 because only Alpha (4) and Beta-One (2) have at least two citations each.
    ASSERT_EQ(indicators.size(), 8u);
    std::vector<std::string> values;
    for (const auto& row : indicators)
        values.push_back(row.at(1));
    EXPECT_EQ(values, (std::vector<std::string>{"张三", "2", "7", "5", "1.4", "4", "1", "28.6%"}));

    using Rows = std::vector<std::vector<std::string>>;
    // Each count is followed by four spaces, and the merged hyphen variants are shown under the
    // title Beta-One.
    EXPECT_EQ(DocumentRows(ReadDocument(Report().CitedPapersDocFile.Get())),
              (Rows{{"序号", "论文题目", "被引次数"},
                    {"1", "Alpha", "4    "},
                    {"2", "Beta-One", "2    "},
                    {"3", "Gamma", "1    "}}));
    EXPECT_EQ(
        DocumentRows(ReadDocument(Report().CitedAuthorsDocFile.Get())),
        (Rows{{"序号", "被引作者", "被引次数"}, {"1", "Zhang", "2    "}, {"2", "Liu", "1    "}}));
    // This table counts every record with a non-empty citing author, including the one that cites
    // Unknown, so Chen appears; Zhao and Chen tie at 1 and keep their record order.
    EXPECT_EQ(DocumentRows(ReadDocument(Report().CitingAuthorsDocFile.Get())),
              (Rows{{"序号", "引用作者", "引用次数"},
                    {"1", "Li", "3    "},
                    {"2", "Wang", "2    "},
                    {"3", "Zhao", "1    "},
                    {"4", "Chen", "1    "}}));
}

TEST_F(PersonSectionsTest, MissingCitationRepliesGiveHeadingRowsAndZeros) {
    Begin(FormatWord);
    // No citation replies are stored, so every count starts at zero.
    BuildCitationSections(Run(), "empty.doc");
    const auto indicators = DocumentRows(ReadDocument("empty.doc"));
    ASSERT_EQ(indicators.size(), 8u);
    // With no papers the average row reads 0 and the share row reads 0%.
    EXPECT_EQ(indicators[4].at(1), "0");
    EXPECT_EQ(indicators[7].at(1), "0%");
    // When no paper is cited, only the heading row is written.
    EXPECT_EQ(DocumentRows(ReadDocument(Report().CitedPapersDocFile.Get())).size(), 1u);
}

TEST_F(PersonSectionsTest, IntroductionFallsBackWhenNoExpertIsFound) {
    struct Case {
        const char* count;
        const char* shown;
    };
    // An expert count of 0 in the DbnameCount line switches the section to the p1.1AA text; a
    // count of 12 keeps p1.1's own list item.
    for (const Case& c : {Case{"0", "另一简介"}, Case{"12", "简介"}}) {
        SCOPED_TRACE(c.count);
        Begin(FormatHtmlFlash);
        Store("p1.1",
              std::string("<meta name=\"DbnameCount\" content=\"MDS_Experts=") + c.count +
                  ",\">\n<li>简介</li>",
              "");
        Store("p1.1AA", "<li>另一简介</li>", "");
        const std::string html = Render(PersonSectionDocuments().buildHtml, "p1.1");
        EXPECT_NE(html.find(Utf8Encode(std::string("<li>") + c.shown + "</li>")),
                  std::string::npos);
    }
}

TEST_F(PersonSectionsTest, CountCellsLinkEveryCountButZero) {
    Begin(FormatWord);
    // Only query slot 0 is set, so the second link is built with an empty query.
    Run().SetDbQuery(0, PersonQuery);
    // Cell 5 gets no stored count, so cells 3, 4 and 5 cover the zero, blank and missing cases.
    const std::map<int, std::string> counts = {{1, "12"}, {2, " 7"}, {3, "0"}, {4, "  "}};
    for (const auto& [n, count] : counts)
        Store("p2.1." + IntToStr(n), count, "");
    std::string text = "<w:p><!--RptType-->";
    for (int n = 1; n <= 5; ++n)
        text += "<w:r><w:t>{#t." + IntToStr(n) + "}</w:t></w:r>";
    text += "</w:p>";

    const std::string filled = FillDocTypeLinksWord(text, Run(), "p", 2);
    // The RptType marker must come out as RptType2 after filling.
    EXPECT_NE(filled.find("<!--RptType2-->"), std::string::npos);
    const test::WordTable read = test::ReadWordTable(ReplaceAll(filled, "\r\n", ""));
    ASSERT_TRUE(read.parsed) << read.error;
    // Only the counts 12 and " 7" become links: the first uses database 204 with the person query,
    // and the second uses database 102.
    ASSERT_EQ(read.links.size(), 2u);
    EXPECT_EQ(read.links[0], "http://site.example/s/R.aspx?src=K&c=" + DbCodeToLinkCode("204") +
                                 "&q=" + EscapeQueryChars(FormEncode(Utf8Encode(PersonQuery))));
    // An empty query still links, ending in "&q=".
    EXPECT_EQ(read.links[1],
              "http://site.example/s/R.aspx?src=K&c=" + DbCodeToLinkCode("102") + "&q=");
    // The leading blank of " 7" is kept in the linked text.
    EXPECT_NE(filled.find("<w:t><![CDATA[ 7]]></w:t>"), std::string::npos);
    EXPECT_NE(filled.find("w:rStyle w:val=\"HyperlinkNew\""), std::string::npos);
    // Counts 0, blank and missing stay plain.
    EXPECT_EQ(CountSubstr(filled, "<w:r><w:t><![CDATA[0]]></w:t></w:r>"), 3);
}

TEST_F(PersonSectionsTest, DriversRenderTheTriggerDocuments) {
    // Puts the person documents back when the test ends, since they are replaced on the next line.
    const test::ScopedSectionDocuments restore(ReportKind::Person);
    InstallSectionDocuments(ReportKind::Person, PersonSectionDocuments());
    // Each case gives a format, a trigger code and the document names it must render; an empty
    // list expects nothing. For example, p3.5.1 gives two documents in Word but one in HTML.
    ExpectDriverCases(
        ReportKind::Person,
        {
            {FormatWord,
             "p10.2",
             {"媒体相关报道 近3年媒体报道情况", "人物科研合作关系", "人物学科渗透性",
              "人物相关关键词"}},
            {FormatWord,
             "p3.5.1",
             {"完成外文会议论文_外文会议论文年发文量内容下载",
              "完成外文会议论文_所发表的外文会议论文内容下载"}},
            {FormatHtmlFlash, "p3.5.1", {"完成外文会议论文_外文会议论文年发文量内容下载"}},
            {FormatHtmlFlash, "t5.1_J", {}},
            {FormatHtmlFlash, "p2.1.3", {}},
        });
    // In Word, the t5.1_J trigger renders the indicator document and the three citation documents.
    ExpectDriverCases(ReportKind::Person, {{FormatWord,
                                            "t5.1_J",
                                            {"完成学术网络_学术引用指标", "学术网络_高被引论文",
                                             "学术引用关系_被引作者", "学术引用关系_引用作者"}}});
    // The citation documents' names are the run's own.
    EXPECT_EQ(Pos("学术网络_高被引论文_", Report().CitedPapersDocFile.Get()), 1u);
}

} // namespace
} // namespace korim
