/*
 * Tests for the ranking tables built from cluster replies. TopTermsTable and TopPersonsTable parse
 * the organisation or person terms into name and count lists and render them as an HTML or WordML
 * table. DatabaseResultRow builds one linked row, and NameCountTableWord turns such rows into a
 * Word table. For each test the fixture installs its own main window, format, row limit, link base
 * and program folder, and it puts the previous window back afterwards. The run-level overloads
 * keep the lists in the run's state under a database index, which the last tests read back under
 * the run's lock.
 */
#include "reportmodel/RankingTables.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/reportmodel/WordTableReader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using Lines = std::vector<std::string>;

// Every expected link starts with this base followed by the database code, for example 104 for
// vorel rows.
constexpr const char* kLinkBase = "http://site.test/s/R.aspx?src=C1&c=";

// A main window of the test's format, a known link base and row limit, and a
// program folder whose korim.ini holds the name filter.
class RankingTables : public ::testing::Test {
protected:
    RankingTables()
        : previousWindow_(CurrentMainWindow()), window_(std::make_shared<MainWindow>()) {
        SetCurrentMainWindow(window_);
        // Format 3 gives the HTML table form; WordFormatGivesTheWordTable switches to 5 to get
        // WordML.
        SetFormat("3");
        DisplayNum = 20;
        SearchLinkBase.Set(kLinkBase);
        // The program folder is the temporary directory, so the korim.ini written by
        // WriteNameFilter is the one the filter reads.
        AppPath.Set(folder_.path());
    }
    // Puts back the window saved at construction, so the test's window does not outlive the test.
    ~RankingTables() override { SetCurrentMainWindow(previousWindow_); }

    void SetFormat(const std::string& format) { format_ = format; }
    const std::string& Format() const { return format_; }
    // A run in the test's format whose ranking lists the tables fill.
    std::shared_ptr<ReportRun> NewRun() const {
        ReportRunStart start;
        start.Request.Kind = ReportKind::Topic;
        start.Request.Format = format_;
        start.Window = window_;
        return ReportRun::Create(std::move(start));
    }
    void WriteNameFilter(const std::string& words) {
        // Overwrites korim.ini with a single [DisplayPara] section whose filter key holds the
        // given words, with CRLF line ends; the file name is joined to folder_.path() with no
        // separator added.
        std::ofstream(folder_.path() + "korim.ini")
            << "[DisplayPara]\r\nfilter=" << words << "\r\n";
    }

    static std::string Reply(const std::string& fixture) {
        return test::ReadFixture("fragments/" + fixture);
    }

    // A cluster reply with n organisations (count n - i) and no persons.
    static std::string OrgReply(int n) {
        // For n = 3 the terms are 单位1 with 3, 单位2 with 2 and 单位3 with 1, so the counts fall in
        // list order.
        std::string reply = "<RMSCluster><result>" + IntToStr(n) + "</result><Termset>";
        for (int i = 0; i < n; ++i)
            reply += "<TermName><![CDATA[单位" + IntToStr(i + 1) + "]]></TermName><TP><![CDATA[" +
                     IntToStr(n - i) + "]]></TP>";
        return reply + "</Termset></RMSCluster>";
    }

    static int RowCount(const std::string& htmlTable) {
        // Counts only rows that start with a data cell, so the <th> heading row is never included.
        return static_cast<int>(FindAll(htmlTable, "<tr><td>").size());
    }

private:
    test::TempDir folder_;
    std::string format_;
    std::shared_ptr<MainWindow> previousWindow_;
    std::shared_ptr<MainWindow> window_;
    test::ScopedSettings settings_;
};

TEST_F(RankingTables, OrganisationsAndPersonsComeFromTheirOwnBlocks) {
    const std::string reply = Reply("cluster-org-person.xml");
    TStringList orgNames, orgCounts, personNames, personCounts;

    // The same reply is read twice; the kind, Org or person, picks which block of terms fills the
    // lists.
    const std::string orgTable = TopTermsTable(Format(), reply, "literInfo", "Org", orgNames,
                                               orgCounts, "mds_qikan", "K:\"x\"");
    const std::string personTable = TopTermsTable(
        Format(), reply, "literInfo", "person", personNames, personCounts, "mds_qikan", "K:\"x\"");

    // Names and counts keep their raw text; only the rendered table escapes &, < and quotes.
    EXPECT_EQ(orgNames.Lines(), (Lines{"清华大学", "R&D中心", "A<B \"研究所\""}));
    EXPECT_EQ(orgCounts.Lines(), (Lines{"120", "35", "7"}));
    EXPECT_EQ(personNames.Lines(), (Lines{"张三", "李四"}));
    EXPECT_EQ(personCounts.Lines(), (Lines{"20", "15"}));

    EXPECT_EQ(RowCount(orgTable), 3);
    EXPECT_TRUE(
        StartsText("<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>序号</th>"
                   "<th>机构名称</th><th>数量</th></tr><tr><td>1</td>",
                   orgTable));
    // Pos returns 0 when the text is absent, which these EXPECT_NE checks rely on.
    EXPECT_NE(Pos("target=_blank>R&amp;D中心</a></td><td>35</td></tr>", orgTable), 0u) << orgTable;
    EXPECT_NE(Pos(">A&lt;B &quot;研究所&quot;</a>", orgTable), 0u) << orgTable;
    EXPECT_NE(Pos("<th>人物名称</th>", personTable), 0u);
    EXPECT_EQ(RowCount(personTable), 2);
}

TEST_F(RankingTables, ListsKeepEveryNameAndTheTableShowsDisplayNumRows) {
    struct Case {
        int items;
        int displayNum;
        int rows;
    };
    // 35 items with a limit of 20 give 20 rows, 8 items give all 8, and a limit of 0 gives no
    // rows; in every case the name and count lists hold all the items.
    for (const Case& c : {Case{35, 20, 20}, Case{8, 20, 8}, Case{3, 0, 0}}) {
        DisplayNum = c.displayNum;
        TStringList names, counts;
        const std::string table = TopTermsTable(Format(), OrgReply(c.items), "vorel", "Org", names,
                                                counts, "mds_vorel", "Q");
        EXPECT_EQ(names.Count(), c.items) << c.items;
        EXPECT_EQ(counts.Count(), c.items) << c.items;
        EXPECT_EQ(RowCount(table), c.rows) << c.items << " items, DisplayNum " << c.displayNum;
    }
}

TEST_F(RankingTables, RepliesWithoutDataEmptyTheListsAndBrokenOnesLeaveThem) {
    struct Case {
        const char* name;
        std::string reply;
        std::string kind;
        bool listsEmptied;
    };
    // An empty reply or the reply 0 clears both lists, while a termset that fails to parse or the
    // kind spelled org in lower case leaves the earlier entry; every case returns an empty table.
    const std::vector<Case> cases = {
        {"failed request", "", "Org", true},
        {"reply 0", "0", "Org", true},
        {"termset that is not XML", Reply("cluster-broken-termset.xml"), "Org", false},
        {"unknown kind", Reply("cluster-org-person.xml"), "org", false},
    };
    for (const Case& c : cases) {
        TStringList names, counts;
        names.Add("earlier");
        counts.Add("9");
        EXPECT_EQ(
            TopTermsTable(Format(), c.reply, "bz", c.kind, names, counts, "mds_biaozhun", "Q"), "")
            << c.name;
        EXPECT_EQ(names.Count(), c.listsEmptied ? 0 : 1) << c.name;
        EXPECT_EQ(counts.Count(), c.listsEmptied ? 0 : 1) << c.name;
    }
}

TEST_F(RankingTables, OnlyCompletePairsAreRead) {
    TStringList names, counts;
    // Names without a matching count are left out, so only two pairs remain.
    const std::string table = TopTermsTable(Format(), Reply("cluster-fewer-counts.xml"), "zl",
                                            "Org", names, counts, "mds_zhuanli", "Q");
    EXPECT_EQ(names.Lines(), (Lines{"甲单位", "乙单位"}));
    EXPECT_EQ(counts.Lines(), (Lines{"9", "8"}));
    EXPECT_EQ(RowCount(table), 2);

    // A term without a name is dropped with its count; a count without text stays empty.
    TopTermsTable(Format(), Reply("cluster-unnamed-term.xml"), "zl", "Org", names, counts,
                  "mds_zhuanli", "Q");
    EXPECT_EQ(names.Lines(), (Lines{"乙单位"}));
    EXPECT_EQ(counts.Lines(), (Lines{""}));
}

TEST_F(RankingTables, PersonTableAlwaysReadsTheFirstBlock) {
    const std::string reply = Reply("cluster-org-person.xml");
    for (const char* kind : {"person", "Org"}) {
        TStringList names, counts;
        // Whatever the kind, the names come from the reply's first block, which in this fixture
        // holds the three organisations.
        const std::string table =
            TopPersonsTable(Format(), reply, "hylwk", kind, names, counts, "mds_huiyi", "Q");
        EXPECT_EQ(names.Get(0), "清华大学") << kind;
        EXPECT_EQ(names.Count(), 3) << kind;
        // The kind still picks the row and table form.
        const bool org = std::string(kind) == "Org";
        // The table header and the query field, ORG or AU, still follow the kind.
        EXPECT_NE(Pos(org ? "<th>机构名称</th>" : "<th>人物名称</th>", table), 0u) << kind;
        EXPECT_NE(Pos(org ? "ORG%3A" : "AU%3A", table), 0u) << kind;
    }
}

TEST_F(RankingTables, RowsLinkTheBaseQueryNarrowedToTheName) {
    struct Case {
        const char* key;
        const char* kind;
        const char* name;
        const char* searchName;
        std::string row;
    };
    const std::vector<Case> cases = {
        // base AND ((ORG:"ACME")) for Chinese journals, base AND (ORG:"ACME") elsewhere
        {"literInfo", "Org", "ACME", "mds_qikan",
         "<tr><td>3</td><td><a href=\"http://site.test/s/R.aspx?src=C1&c=101&q="
         "K%3A%22x%22%20AND%20%28%28ORG%3A%22ACME%22%29%29\"  "
         "target=_blank>ACME</a></td><td>12</td></tr>"},
        {"vorel", "Org", "ACME", "mds_vorel",
         "<tr><td>3</td><td><a href=\"http://site.test/s/R.aspx?src=C1&c=104&q="
         "K%3A%22x%22%20AND%20%28ORG%3A%22ACME%22%29\"  "
         "target=_blank>ACME</a></td><td>12</td></tr>"},
        {"tulk", "person", "张", "mds_xuewei",
         "<tr><td>3</td><td><a href=\"http://site.test/s/R.aspx?src=C1&c=102&q="
         "K%3A%22x%22%20AND%20%28TEA%3A%22%E5%BC%A0%22%29\"  "
         "target=_blank>张</a></td><td>12</td></tr>"},
        {"CltQkEn", "person", "Li", "MDS_enps,MDS_enpsQk",
         "<tr><td>3</td><td><a href=\"http://site.test/s/R.aspx?src=C1&c=201&q="
         "K%3A%22x%22%20AND%20%28%28AU%3A%22Li%22%29%29\"  "
         "target=_blank>Li</a></td><td>12</td></tr>"},
        {"zl", "person", "Li", "mds_zhuanli",
         "<tr><td>3</td><td><a href=\"http://site.test/s/R.aspx?src=C1&c=105&q="
         "K%3A%22x%22%20AND%20%28AUTHOR%3A%22Li%22%29\"  "
         "target=_blank>Li</a></td><td>12</td></tr>"},
        {"media", "person", "Li", "mds_rss", ""},
    };
    // Each row is rank 3 with count 12 under the base query; the key picks the database code and
    // the field (ORG, TEA, AU or AUTHOR), literInfo and CltQkEn put the name clause in double
    // brackets, and media gives no row at all.
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseResultRow(c.key, c.name, "12", c.kind, 3, c.searchName, "K:\"x\""), c.row)
            << c.key << " " << c.kind;
}

TEST_F(RankingTables, OrganisationNamesPassTheNameFilter) {
    // The filter word comes from the korim.ini written into the fixture's program folder.
    WriteNameFilter("有限公司");
    const std::string row =
        DatabaseResultRow("bz", "ACME有限公司", "1", "Org", 1, "mds_biaozhun", "Q");
    // The filtered word leaves a blank; the name shown stays whole.
    EXPECT_NE(Pos("%28ORG%3A%22ACME%20%22%29", row), 0u) << row;
    EXPECT_NE(Pos(">ACME有限公司</a>", row), 0u) << row;
}

TEST_F(RankingTables, WordTableReadsNameLinkAndCountBackFromTheRows) {
    TStringList rows;
    rows.Add(
        DatabaseResultRow("vorel", "R&D <中心> \"甲\" ]]> 乙", "35", "Org", 7, "mds_vorel", "Q"));
    // The blank row is skipped, so the two real rows are numbered 1 and 2 even though they were
    // built with ranks 7 and 8.
    rows.Add("   ");
    rows.Add(DatabaseResultRow("vorel", "清华大学", "", "Org", 8, "mds_vorel", "Q"));

    const test::WordTable table = test::ReadWordTable(NameCountTableWord("Org", rows));

    ASSERT_TRUE(table.parsed) << table.error;
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (Lines{"序号", "机构名称", "数量"}));
    // Rows are renumbered from 1 without gaps; the count is the third cell.
    EXPECT_EQ(table.rows[1], (Lines{"1", "R&D <中心> \"甲\" ]]> 乙", "35"}));
    // The row built with an empty count reads back as 0.
    EXPECT_EQ(table.rows[2], (Lines{"2", "清华大学", "0"}));
    ASSERT_EQ(table.links.size(), 2u);
    // The name in the link is percent-encoded from its UTF-8 bytes, so & becomes %26 and a space
    // becomes %20.
    EXPECT_EQ(table.links[0], std::string(kLinkBase) +
                                  "104&q=Q%20AND%20%28ORG%3A%22R%26D%20%3C%E4%B8%AD%E5%BF%83%"
                                  "3E%20%22%E7%94%B2%22%20%5D%5D%3E%20%E4%B9%99%22%29");
}

TEST_F(RankingTables, WordTableHeadFollowsThePersonKind) {
    // With no rows only the heading row is written; the text opens with a table width of 5000 in
    // pct units and closes with the last row and the table end.
    const std::string text = NameCountTableWord("person", TStringList());
    const test::WordTable table = test::ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], (Lines{"序号", "人物名称", "数量"}));
    EXPECT_TRUE(
        StartsText("<w:tbl>\r\n<w:tblPr>\r\n<w:tblW w:w=\"5000\" w:type=\"pct\"/>\r\n", text));
    EXPECT_TRUE(EndsText("</w:tr>\r\n</w:tbl>", text));
}

TEST_F(RankingTables, WordFormatGivesTheWordTable) {
    SetFormat("5");
    TStringList names, counts;
    const std::string text = TopTermsTable(Format(), Reply("cluster-org-person.xml"), "tulk", "Org",
                                           names, counts, "mds_xuewei", "Q");
    const test::WordTable table = test::ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    // The heading row plus three organisation rows; the names read back from the cells are the
    // original names, without escapes.
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[2], (Lines{"2", "R&D中心", "35"}));
    EXPECT_EQ(table.rows[3], (Lines{"3", "A<B \"研究所\"", "7"}));
}

TEST_F(RankingTables, ARestartedSectionReplacesItsDatabasesEntries) {
    const std::shared_ptr<ReportRun> report = NewRun();
    TRptAnalyseGVar& run = report->State();
    // Two different database indexes let the test check that storing under one leaves the other
    // untouched.
    const int journals = RankingDatabaseIndex("301");
    const int theses = RankingDatabaseIndex("302");
    const std::string reply = Reply("cluster-org-person.xml");
    // The theses slot is filled first, with two organisations.
    TopTermsTable(OrgReply(2), "tulk", "Org", *report, RankingPair::Organisations, theses,
                  "mds_xuewei", "Q");

    // Two passes with the same reply must leave the same lists, which shows that a rerun replaces
    // the journals entries instead of adding to them.
    for (int pass = 0; pass < 2; ++pass) {
        TopTermsTable(reply, "literInfo", "Org", *report, RankingPair::Organisations, journals,
                      "mds_qikan", "Q");
        TopTermsTable(reply, "literInfo", "person", *report, RankingPair::Persons, journals,
                      "mds_qikan", "Q");
    }
    // The lists are read inside WithLock, under the run's lock.
    run.WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        const auto j = static_cast<size_t>(journals);
        EXPECT_EQ(lists.OrgRankNames[j].Lines(), (Lines{"清华大学", "R&D中心", "A<B \"研究所\""}));
        EXPECT_EQ(lists.OrgRankCounts[j].Lines(), (Lines{"120", "35", "7"}));
        EXPECT_EQ(lists.PersonRankNames[j].Lines(), (Lines{"张三", "李四"}));
        EXPECT_EQ(lists.PersonRankCounts[j].Lines(), (Lines{"20", "15"}));
        // Another database's entries are untouched.
        EXPECT_EQ(lists.OrgRankNames[static_cast<size_t>(theses)].Lines(),
                  (Lines{"单位1", "单位2"}));
    });

    // The rerun that finds nothing leaves nothing of the first run.
    TopPersonsTable("0", "literInfo", "person", *report, RankingPair::Persons, journals,
                    "mds_qikan", "Q");
    // Only the person lists of the journals slot are cleared; its organisation list keeps the
    // three names from the passes above.
    run.WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        EXPECT_EQ(lists.PersonRankNames[static_cast<size_t>(journals)].Count(), 0);
        EXPECT_EQ(lists.OrgRankNames[static_cast<size_t>(journals)].Count(), 3);
    });
}

TEST_F(RankingTables, AnUnknownRunDatabaseStoresNothingButStillGivesTheTable) {
    const std::shared_ptr<ReportRun> report = NewRun();
    TRptAnalyseGVar& run = report->State();
    // The run has no known database at index 8, so nothing is stored there, yet the two-row table
    // is still returned.
    const std::string table = TopTermsTable(OrgReply(2), "bz", "Org", *report,
                                            RankingPair::Organisations, 8, "mds_biaozhun", "Q");
    EXPECT_EQ(RowCount(table), 2);
    // Every organisation list of the run stays empty.
    run.WithLock([](const TRptAnalyseGVar::Lists& lists) {
        for (const TStringList& names : lists.OrgRankNames)
            EXPECT_EQ(names.Count(), 0);
    });
}

TEST(RankingCaptions, DatabaseKeys) {
    EXPECT_EQ(DbKeyCaption("literInfo"), "中文期刊");
    EXPECT_EQ(DbKeyCaption("CltHyEn"), "外文会议");
    EXPECT_EQ(DbKeyCaption("bz"), "中外标准");
    // Keys are matched case-sensitively, so literinfo and the empty key both give no caption.
    EXPECT_EQ(DbKeyCaption("literinfo"), "");
    EXPECT_EQ(DbKeyCaption(""), "");
}

} // namespace
} // namespace korim
