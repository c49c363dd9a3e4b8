/*
 * Checks the ranking of names across six document columns, the search queries behind each name's
 * link, and the HTML and Word tables built from those rankings. Fixture files of tab-separated
 * "database, name, count" lines go through RankingDatabaseIndex and TopOutputColumns into
 * TopOutputLists, which RankTopOutput merges into weighted totals. The Word tables also ask the
 * local service at DataPath for six counts per name. For that, the TopOutputWord fixture points
 * ServiceHost at the service, and ProgressWatch installs a fresh main window and report run whose
 * progress panes the tests then inspect.
 */
#include "reportmodel/TopOutputTables.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportmodel/WordTableReader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/SearchReplies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::ReadFixture;
using test::ReadWordTable;
using Row = std::vector<std::string>;

constexpr const char* DataPath = "/es/DataFactory.ashx";

// Lines of a fixture file split at tabs, without comment lines.
std::vector<std::vector<std::string>> FixtureRecords(const std::string& name) {
    std::vector<std::vector<std::string>> records;
    TStringList lines;
    lines.SetText(ReadFixture(name));
    for (const std::string& line : lines.Lines()) {
        if (!line.empty() && line[0] != '#')
            records.push_back(Split(line, "\t"));
    }
    return records;
}

// The six columns' rankings from a fixture of "database, name, count" lines.
TopOutputLists RankingFixture(const std::string& name) {
    // Each line fills the slot chosen by its database's index, with the name and the count at the
    // same position. TopOutputColumns then turns the eight slots into the six columns.
    std::array<TStringList, 8> names, counts;
    for (const auto& record : FixtureRecords(name)) {
        const int index = RankingDatabaseIndex(record.at(0));
        names[static_cast<size_t>(index)].Add(record.at(1));
        counts[static_cast<size_t>(index)].Add(record.at(2));
    }
    return TopOutputColumns(names, counts);
}

// Builds lists column by column from name/count pairs, with column c of the argument filling
// lists[c], so each name and its count share one position.
TopOutputLists
ListsOf(const std::vector<std::vector<std::pair<std::string, std::string>>>& columns) {
    TopOutputLists lists;
    for (size_t c = 0; c < columns.size(); ++c) {
        for (const auto& [name, count] : columns[c]) {
            lists[c].Names.Add(name);
            lists[c].Counts.Add(count);
        }
    }
    return lists;
}

std::vector<std::string> RankedNames(const TopOutputLists& lists) {
    std::vector<std::string> names;
    for (const RankedName& entry : RankTopOutput(lists))
        names.push_back(entry.Name + "=" + IntToStr(entry.Total));
    return names;
}

// The rows of an HTML table: each <tr>'s cells without their markup.
std::vector<Row> HtmlRows(const std::string& html) {
    std::vector<Row> rows;
    for (const std::string& row : Split(html, "<tr>")) {
        if (Pos("</tr>", row) == 0)
            continue;
        Row cells;
        for (std::string cell : Split(ReplaceAll(row, "</th>", "</td>"), "</td>")) {
            cell = RegexReplace(cell, "<[^>]*>", "");
            if (!cell.empty())
                cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

// The link as written into HTML: the base, then "100&q=", then the query UTF-8 encoded,
// form-encoded and escaped by EscapeQueryChars, then the target attribute.
std::string HtmlLink(const std::string& query) {
    return "HREF=" + SearchLinkBase.Get() +
           "100&q=" + EscapeQueryChars(FormEncode(Utf8Encode(query))) + " TARGET=_BLANK>";
}

// A hyperlink's destination as read back from the document.
std::string WordLink(const std::string& query) {
    // Unlike HtmlLink, this has no EscapeQueryChars step and no anchor attributes around it.
    return SearchLinkBase.Get() + "100&q=" + FormEncode(Utf8Encode(query));
}

TEST(TopOutputRanking, MergesWeightedCountsOfTheSixColumns) {
    struct Case {
        const char* what;
        TopOutputLists lists;
        std::vector<std::string> ranked;
    };
    // These cases pin the column weights at 12, 2, 4, 3, 1, 1. A's 1 in column 0 gives 12, and M's
    // 2 in column 1 gives 4. X totals 1×12 + 2×4 + 5×1 = 25. Tsinghua's 1×3 plus TSINGHUA's 2×1
    // gives 5.
    const std::vector<Case> cases = {
        {"an achievement outweighs ten journal papers",
         ListsOf({{{"A", "1"}}, {}, {}, {}, {{"B", "10"}}, {}}),
         {"A=12", "B=10"}},
        {"one organisation in three databases is one line",
         ListsOf({{{"X", "1"}}, {}, {{"X", "2"}}, {}, {{"Y", "20"}}, {{"X", "5"}}}),
         {"X=25", "Y=20"}},
        {"equal totals: the exchange sort's order",
         ListsOf({{}, {}, {}, {}, {{"a", "1"}, {"b", "2"}, {"c", "2"}, {"d", "3"}}, {}}),
         {"d=3", "c=2", "b=2", "a=1"}},
        {"empty names skipped, unreadable counts add nothing",
         ListsOf({{}, {{"", "9"}, {"N", "x"}, {"M", "2"}}, {}, {}, {}, {{"N", "1"}}}),
         {"M=4", "N=1"}},
        {"names differing in letter case merge into the first",
         ListsOf({{}, {}, {}, {{"Tsinghua", "1"}}, {{"TSINGHUA", "2"}}, {}}),
         {"Tsinghua=5"}},
        {"no names", TopOutputLists{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankedNames(c.lists), c.ranked) << c.what;

    TopOutputLists many;
    // Counts 0 to 24 go into column 4. Only the 20 largest stay, so the result runs from N24 down
    // to N5.
    for (int i = 0; i < 25; ++i) {
        many[4].Names.Add("N" + IntToStr(i));
        many[4].Counts.Add(IntToStr(i));
    }
    const std::vector<RankedName> top = RankTopOutput(many);
    ASSERT_EQ(top.size(), 20u);
    EXPECT_EQ(top.front().Name, "N24");
    EXPECT_EQ(top.back().Name, "N5");
}

TEST(TopOutputRanking, AccumulateKeepsTotalsBesideTheirNames) {
    TStringList names, counts, mergedNames, mergedTotals;
    for (const char* line : {"E=mc2", "B", "e=MC2"})
        names.Add(line);
    for (const char* line : {"1", "2"})
        counts.Add(line); // the third name has no count line
    // Traced: weight 3 gives E=mc2 3 and B 6, and weight 1 adds 1 and 2, for 4 and 8. e=MC2 merges
    // into E=mc2 regardless of case and, having no count line, adds nothing.
    AccumulateWeighted(names, counts, mergedNames, mergedTotals, 3);
    AccumulateWeighted(names, counts, mergedNames, mergedTotals, 1);
    EXPECT_EQ(mergedNames.Joined("|"), "E=mc2|B");
    EXPECT_EQ(mergedTotals.Joined("|"), "4|8");
}

TEST(TopOutputLinks, QueryRules) {
    struct Case {
        TopLinkRule rule;
        TFiveElement elements; // organisation, person, topic, fund, discipline
        std::string name;
        std::string query;
    };
    // Each rule combines the topic, discipline, fund and organisation elements in its own way
    // before appending "*name" or " AND name". The person element shows in no expected query.
    // WordPersons writes "+" as OR. Parentheses in a name become spaces under HtmlOrganisations
    // and are dropped under WordOrganisations.
    const std::vector<Case> cases = {
        {TopLinkRule::HtmlOrganisations,
         {"", "", "储能+蓄能", "", ""},
         "清华大学 (深圳研究院)",
         "((储能+蓄能))*清华大学  深圳研究院"},
        {TopLinkRule::HtmlOrganisations, {"O", "P", "", "", ""}, " N ", "*N"},
        {TopLinkRule::HtmlOrganisations, {"", "", "A", "F", "B+C"}, "N", "(A*(B+C)*F)*N"},
        {TopLinkRule::HtmlOrganisations, {"", "", "A", "", "D"}, "N", "A*D*N"},
        {TopLinkRule::HtmlPersons, {"X+Y", "", "T", "F1+F2", ""}, "N", "((X+Y)*T AND (F1+F2))*N"},
        {TopLinkRule::HtmlPersons, {"O", "", "", "F", ""}, "N", "O AND F*N"},
        {TopLinkRule::HtmlPersons, {"", "", "", "F1+F2", ""}, "N", "((F1+F2))*N"},
        {TopLinkRule::WordOrganisations, {"", "", "A", "", "B+C"}, "N", "((A)*(B+C))*N"},
        {TopLinkRule::WordOrganisations, {"", "", "A+B", "D", "C"}, "N", "(((A+B)*C)*D)*N"},
        {TopLinkRule::WordOrganisations, {"", "", "A", "F", "C"}, "(N)", "A*C*F*N"},
        {TopLinkRule::WordOrganisations, {}, "N", "*N"},
        {TopLinkRule::WordPersons, {"X+Y", "", "T", "", ""}, "N", "((X OR Y) AND T) AND N"},
        {TopLinkRule::WordPersons, {"A", "", "B+C", "", ""}, "N", "((A) AND (B OR C)) AND N"},
        {TopLinkRule::WordPersons, {"A", "P", "T", "F", "D"}, "N", "A AND T AND D AND F AND N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopOutputLinkQuery(c.rule, c.elements, c.name), c.query) << c.query;
}

TEST(TopOutputHtml, TableFromTheFixtureRankings) {
    // ScopedSettings restores SearchLinkBase and the other settings when the test ends.
    const test::ScopedSettings settings;
    SearchLinkBase.Set("http://site.example/s/R.aspx?src=K1&c=");
    const TopOutputLists lists = RankingFixture("terms/org-rankings.txt");
    const TFiveElement elements{"", "", "储能+蓄能", "", ""};
    const std::string html = TopOutputTableHtml(lists, elements);
    // Rows follow the weighted totals. Each column shows the count from its own ranking exactly as
    // written in the fixture, or 0 when the name is absent from that ranking.
    const std::vector<Row> expected = {
        {"机构（人物）名称", "科技成果", "标准", "专利", "学位论文", "期刊论文", "会议论文"},
        {"清华大学", "2", "5", "4", "7", "0", "0"},
        {"北京大学", "0", "0", "0", "10", "40", "0"},
        {"中国科学院大学", "1", "0", "0", "0", "30", "0"},
        {"浙江大学", "0", "0", "0", "0", "25", "5"},
        {"华为技术(深圳)有限公司", "0", "0", "6", "0", "0", "0"},
        {"国家标准化研究院", "0", "9", "0", "0", "0", "0"},
        {"Zhejiang Univ", "0", "0", "0", "0", "8", "2"},
        {"上海交通大学", "0", "0", "0", "0", "0", "3"},
        {"复旦大学", "0", "0", "0", "0", "0", "n/a"},
    };
    EXPECT_EQ(HtmlRows(html), expected);
    EXPECT_EQ(html.rfind("</table>"), html.size() - 8);
    // The parentheses of 华为技术(深圳)有限公司 become spaces in its link query, which follows the topic
    // part "((储能+蓄能))*".
    EXPECT_NE(Pos(HtmlLink("((储能+蓄能))*华为技术 深圳 有限公司"), html), 0u);

    // The And variant builds its links by the person rule, here organisation AND fund, and keeps
    // the same rows.
    const std::string persons = TopOutputTableHtmlAnd(lists, {"清华大学", "", "", "F", ""});
    EXPECT_NE(Pos(HtmlLink("清华大学 AND F*北京大学"), persons), 0u);
    EXPECT_EQ(HtmlRows(persons), expected);

    EXPECT_EQ(HtmlRows(TopOutputTableHtml(TopOutputLists{}, elements)),
              std::vector<Row>{expected.front()});
}

// A ranking that could not be had tells nothing of any name: its column
// reads "未取得数据" in every row, while a name absent from a ranking that was
// had reads 0 there. What the lists hold is merged as before.
TEST(TopOutputHtml, AColumnWhoseRankingIsMissingReadsNoData) {
    // Columns 3 and 5 are flagged missing, yet C's 30×1 in column 5 still outranks A's 1×12 and
    // B's 2×3.
    TopOutputLists lists = ListsOf({{{"A", "1"}}, {}, {}, {{"B", "2"}}, {}, {{"C", "30"}}});
    lists[3].Missing = true;
    lists[5].Missing = true;
    const std::vector<Row> expected = {
        {"机构（人物）名称", "科技成果", "标准", "专利", "学位论文", "期刊论文", "会议论文"},
        {"C", "0", "0", "0", "未取得数据", "0", "未取得数据"},
        {"A", "1", "0", "0", "未取得数据", "0", "未取得数据"},
        {"B", "0", "0", "0", "未取得数据", "0", "未取得数据"},
    };
    EXPECT_EQ(HtmlRows(TopOutputTableHtml(lists, {})), expected);
    EXPECT_EQ(HtmlRows(TopOutputTableHtmlAnd(lists, {})), expected);
    EXPECT_TRUE(HasMissingColumn(lists));
    EXPECT_FALSE(HasMissingColumn(ListsOf({{{"A", "1"}}})));
}

TEST(TopOutputHtml, NamesAreEscapedAsText) {
    TopOutputLists lists;
    lists[0].Names.Add("R&D <中心>");
    lists[0].Counts.Add("3");
    const std::string html = TopOutputTableHtml(lists, {});
    // The name's &, < and > come out as entities in the anchor text, followed directly by the
    // count cell.
    EXPECT_NE(Pos(" TARGET=_BLANK>R&amp;D &lt;中心&gt;</a></td><td>3</td>", html), 0u) << html;
}

// The main window of one test, whose progress panes report every percent, and
// a Word report run in it whose journal expression is the given one.
class ProgressWatch {
public:
    // Saves the current main window and makes a new one current. The status hook records the
    // highest percent seen and whether the pane was ever visible, under the same mutex that
    // paneMax and sawVisible take.
    explicit ProgressWatch(const std::string& journalQuery = "(CN:\"储能\")")
        : previous_(CurrentMainWindow()), window_(std::make_shared<MainWindow>()) {
        window_->rzStatus.SetOnChanged([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            paneMax_ = std::max<int>(paneMax_, window_->rzStatus.Percent());
            if (window_->rzStatus.Visible())
                sawVisible_ = true;
        });
        SetCurrentMainWindow(window_);
        ReportRunStart start;
        start.Request.Kind = ReportKind::Topic;
        start.Request.Format = FormatWord;
        start.Window = window_;
        run_ = ReportRun::Create(std::move(start));
        run_->CurJournalQuery.Set(journalQuery);
    }
    // Restoring the previous window keeps later tests from reporting into this one.
    ~ProgressWatch() { SetCurrentMainWindow(previous_); }
    // Copying is deleted because the status hook captures this object's address.
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    MainWindow& window() { return *window_; }
    ReportRun& run() { return *run_; }
    int paneMax() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paneMax_;
    }
    bool sawVisible() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sawVisible_;
    }

private:
    std::shared_ptr<MainWindow> previous_;
    std::shared_ptr<MainWindow> window_;
    std::shared_ptr<ReportRun> run_;
    std::mutex mutex_;
    int paneMax_ = 0;
    bool sawVisible_ = false;
};

// A row whose six counts could not be had.
Row NoDataRow(const std::string& name) {
    Row row{name};
    row.insert(row.end(), 6, NoDataText);
    return row;
}

class TopOutputWord : public test::ServiceFixture {
protected:
    // The base fixture is set up first so the service exists before its address is used. The link
    // base contains "&" so tests can see it escaped in the Word XML.
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceHost.Set(service.hostAndPort());
        SearchLinkBase.Set("http://site.example/s/R.aspx?src=K&1&c=");
    }

    // Count summaries answered from the fixture by the name inside the query.
    void AnswerCountsFromFixture() {
        // Maps each fixture name to its reply text, or to an empty string when the line has no
        // second field. The handler takes the name between the first quote and "\")" of the
        // decoded qstr and answers an empty body for unknown names.
        std::map<std::string, std::string> replies;
        for (const auto& record : FixtureRecords("terms/count-replies.txt"))
            replies[record.at(0)] = record.size() > 1 ? record[1] : "";
        service.handle(DataPath, [replies](const ServiceRequest& request) {
            const std::string query = Utf8Decode(request.field("qstr"));
            const std::string name = TextBetween("\"", "\")", query);
            const auto found = replies.find(name);
            ServiceReply reply;
            reply.body = Utf8Encode(found == replies.end() ? "" : found->second);
            return reply;
        });
    }

    // Returns each decoded qstr in arrival order, checking along the way that every count request
    // carries type 4 and dbType 315.
    std::vector<std::string> CountQueries() const {
        std::vector<std::string> queries;
        for (const ServiceRequest& request : service.requestsTo(DataPath)) {
            EXPECT_EQ(request.field("type"), "4");
            EXPECT_EQ(request.field("dbType"), "315");
            queries.push_back(Utf8Decode(request.field("qstr")));
        }
        return queries;
    }

private:
    test::ScopedSettings settings_;
};

TEST_F(TopOutputWord, OrganisationTableFromFixtureReplies) {
    AnswerCountsFromFixture();
    ProgressWatch progress;
    // Progress starts at 50 so that the steps the table adds can be measured.
    progress.window().RzProgressStatus.SetPercent(50);
    const TopOutputLists lists = RankingFixture("terms/org-rankings.txt");
    const TFiveElement elements{"", "", "储能", "", "TM+TK"};
    const std::string text = TopOutputTableWord(progress.run(), lists, elements);

    const test::WordTable table = ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    EXPECT_THAT(test::WordTableProblems(text), ::testing::IsEmpty());
    const std::vector<Row> expected = {
        {"机构名称", "科技成果", "标准", "专利", "学位论文", "期刊论文", "会议论文"},
        {"清华大学", "12", "3", "4", "5", "6", "7"},
        {"北京大学", "8", "9", "10", "11", "12", "13"},
        // Not six counts: a failed count, asked once more, shown as no data,
        // never as zeros.
        NoDataRow("中国科学院大学"),
        NoDataRow("浙江大学"),
        NoDataRow("华为技术(深圳)有限公司"),
        NoDataRow("国家标准化研究院"),
        NoDataRow("Zhejiang Univ"),
        NoDataRow("上海交通大学"),
        NoDataRow("复旦大学"),
    };
    EXPECT_EQ(table.rows, expected);
    ASSERT_EQ(table.links.size(), 9u);
    EXPECT_EQ(table.links[0], WordLink("((储能)*(TM+TK))*清华大学"));
    EXPECT_NE(Pos("R.aspx?src=K&amp;1&amp;c=100&amp;q=", text), 0u);

    // A reply that is not six counts is asked for once more.
    std::vector<std::string> queries;
    // Rows 1 and 2 get six counts on the first request. Rows 3 to 9 are each queried twice, so the
    // expected list repeats their query.
    for (size_t i = 1; i < expected.size(); ++i) {
        const std::string query = "(ORG:\"" + expected[i][0] + "\") AND (CN:\"储能\")";
        queries.push_back(query);
        if (i > 2)
            queries.push_back(query);
    }
    EXPECT_EQ(CountQueries(), queries);

    // One step after the ranking and one per row, from 50 %.
    EXPECT_EQ(progress.window().RzProgressStatus.Percent(), 60);
    EXPECT_TRUE(progress.sawVisible());
    EXPECT_LE(progress.paneMax(), 100);
    // The status pane ends at 100 and hidden once the table is done.
    EXPECT_EQ(progress.window().rzStatus.Percent(), 100);
    EXPECT_FALSE(progress.window().rzStatus.Visible());
}

TEST_F(TopOutputWord, PersonTableOfTwentyFromTheStandInsCounts) {
    // The stand-in's own data answers, whatever default the endpoint table holds.
    service.handle(DataPath, standin::DataFactoryReply);
    ProgressWatch progress;
    progress.window().RzProgressStatus.SetPercent(85);
    const TopOutputLists lists = RankingFixture("terms/person-rankings.txt");
    const std::string text =
        TopAuthorTableWord(progress.run(), lists, {"清华大学+北京大学", "", "储能", "", ""});

    const test::WordTable table = ReadWordTable(text);
    ASSERT_TRUE(table.parsed) << table.error;
    ASSERT_EQ(table.rows.size(), 21u);
    EXPECT_EQ(table.rows[0][0], "人物名称");
    const std::vector<ServiceRequest> requests = service.requestsTo(DataPath);
    ASSERT_EQ(requests.size(), 20u);
    for (size_t i = 0; i < requests.size(); ++i) {
        // Fixture persons are named with a two-digit number, so 作者01 to 作者20 are requested in rank
        // order.
        const std::string name =
            "作者" + std::string(i + 1 < 10 ? "0" : "") + IntToStr(static_cast<long long>(i + 1));
        EXPECT_EQ(Utf8Decode(requests[i].field("qstr")),
                  "(AUTHOR:\"" + name + "\") AND (CN:\"储能\")");
        // Each row shows the six counts the stand-in answered for its request.
        const Row& row = table.rows[i + 1];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], name);
        std::array<std::string, 6> shown;
        std::copy(row.begin() + 1, row.end(), shown.begin());
        // Calling the handler again on the recorded request yields the counts the row must show.
        // The next check makes sure these differ from what an empty reply gives.
        EXPECT_EQ(shown, CountSummaryValues(standin::DataFactoryReply(requests[i]).body)) << name;
        EXPECT_NE(shown, CountSummaryValues("")) << "the stand-in answers counts for " << name;
    }
    EXPECT_EQ(table.links[0], WordLink("((清华大学 OR 北京大学) AND 储能) AND 作者01"));
    // The person table steps the status bar once per row, never beyond 90 %.
    EXPECT_EQ(progress.window().RzProgressStatus.Percent(), 90);
    EXPECT_LE(progress.paneMax(), 100);
    EXPECT_FALSE(progress.window().rzStatus.Visible());
}

TEST_F(TopOutputWord, EmptyListsSendNothingAndAFailingServiceShowsNoData) {
    ProgressWatch progress;
    EXPECT_EQ(ReadWordTable(TopOutputTableWord(progress.run(), TopOutputLists{}, {})).rows.size(),
              1u);
    EXPECT_TRUE(service.requestsTo(DataPath).empty());

    // After an HTTP 500 every count request fails, and the row shows no data rather than zeros.
    service.setFault(DataPath, ServiceFault::HttpStatus(500));
    const test::WordTable table = ReadWordTable(
        TopOutputTableWord(progress.run(), ListsOf({{{"X", "1"}}, {}, {}, {}, {}, {}}), {}));
    ASSERT_TRUE(table.parsed) << table.error;
    EXPECT_EQ(table.rows.at(1), NoDataRow("X"));
}

// The Word tables count every name by a request of its own: a ranking that
// could not be had is merged as it stands (what its lists hold ranks as any
// other column's) and its column shows the counts the requests give.
TEST_F(TopOutputWord, AMissingRankingIsMergedAsItStandsAndItsColumnCounted) {
    service.handle(DataPath, standin::DataFactoryReply);
    ProgressWatch progress;
    // 乙's 30×1 outranks 甲's 1×12, so 乙 is row 1 and gets the first request. Each row shows its own
    // request's counts, even though column 5 is flagged missing.
    TopOutputLists lists = ListsOf({{{"甲", "1"}}, {}, {}, {}, {}, {{"乙", "30"}}});
    lists[5].Missing = true;
    const test::WordTable table = ReadWordTable(TopOutputTableWord(progress.run(), lists, {}));
    ASSERT_TRUE(table.parsed) << table.error;
    const std::vector<ServiceRequest> requests = service.requestsTo(DataPath);
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(table.rows.size(), 3u);
    for (size_t i = 0; i < requests.size(); ++i) {
        const Row& row = table.rows[i + 1];
        EXPECT_EQ(row[0], i == 0 ? "乙" : "甲");
        const std::array<std::string, 6> counts =
            CountSummaryValues(standin::DataFactoryReply(requests[i]).body);
        EXPECT_EQ(Row(row.begin() + 1, row.end()), Row(counts.begin(), counts.end())) << row[0];
    }
}

TEST(CountSummaryReply, FirstSixItemsOrZeros) {
    struct Case {
        std::string reply;
        std::array<std::string, 6> values;
    };
    // Items are split at commas and trimmed. Fewer than six items give six zeros, extra items are
    // ignored, and empty items stay empty.
    const std::vector<Case> cases = {
        {"0,0,0,0,0,0", {"0", "0", "0", "0", "0", "0"}},
        {" 1, 2 ,3,4,5,6 ", {"1", "2", "3", "4", "5", "6"}},
        {"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6"}},
        {"1,2,3", {"0", "0", "0", "0", "0", "0"}},
        {"", {"0", "0", "0", "0", "0", "0"}},
        {",,,,,", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountSummaryValues(c.reply), c.values) << c.reply;
}

} // namespace
} // namespace korim
