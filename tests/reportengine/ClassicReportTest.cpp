// Whole classic reports against the in-process stand-in: the combined report
// and every single-element kind, simple and detailed, with the nine database
// workers running for real on a fast clock while the test thread serves as UI
// thread. The checks read the page as the tab shows it.
#include "common/expr/RptFunction.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "reportengine/classic/ClassicCombined.h"
#include "reportengine/classic/ClassicSingle.h"
#include "reportengine/run/ClassicBuilders.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/BuilderThread.h"
#include "testservice/ClassicReplies.h"
#include "testservice/SearchReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace korim {
namespace {

// Caption and stand-in database code of each database number.
struct DatabaseCase {
    const char* caption;
    const char* dbType;
};
constexpr DatabaseCase Databases[] = {
    {"期刊论文", "204"}, {"学位论文", "102"},     {"会议论文", "103"},
    {"科技成果", "104"}, {"申请专利", "105"},     {"起草标准", "106"},
    {"政策法规", "107"}, {"外文期刊论文", "110"}, {"外文会议论文", "111"},
};

// A text that an earlier report left in the window's query texts.
constexpr const char* Stale = "(旧报告的要素)";

class ClassicReportTest : public test::SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        BestTop = 2;
        DisplayNum = 3;
        DataSourceNoteHtml.Set("<p>数据来源说明</p>");
        RegisterClassicReportBuilders();
        // A stopped pass waits for its workers 30 real seconds at the fast
        // clock: their real delays on a loaded machine are minutes of it.
        ClassicWorkersEndWaitMs = std::llround(30000 * ClockScale());
        window_->TabStateList.Add("1=0");
        ui_.activeTab = "1";
    }
    // The current-report expressions as the make handlers give a run: the
    // given inputs in brackets; an input left empty keeps what an earlier
    // report set.
    ReportQueries WindowTexts() const {
        ReportQueries stale;
        stale.Org = stale.Person = stale.Topic = stale.Fund = stale.Discipline = Stale;
        return BracketedQueries(inputs_, stale);
    }

    // Runs a generator on a report thread of the test (the test thread pumps
    // the UI meanwhile) and returns its page.
    TStringList Make(ReportKind kind, const std::string& format,
                     const std::function<void(ReportRun&, TStringList&)>& make) {
        ReportRequest request;
        request.Queries = WindowTexts();
        request.Kind = kind;
        request.Format = format;
        request.Inputs = inputs_;
        request.TabTag = "1";
        run_ = test::StartReportRun(window_, std::move(request));
        TRptFunction& f = run_->Function();
        if (!inputs_.PersonText.empty())
            f.AuthorExpr.Set(f.ExpandEnglishAuthor(inputs_.PersonText));
        if (!inputs_.TopicText.empty()) {
            f.TopicInput.Set(inputs_.TopicText);
            f.TopicExpr.Set(f.ExpandExpr(inputs_.TopicText));
        }
        TStringList page;
        RunBuilderOnThread(
            loop_, [&] { make(*run_, page); }, [&] { run_->RequestStop(); });
        return page;
    }

    TStringList MakeCombined(const std::string& format) {
        return Make(ReportKind::Combined, format, [&](ReportRun&, TStringList& page) {
            combined_ = std::make_unique<TRptMainFunction>(run_);
            combined_->MakeReport(page, reports_.path() + "combined.htm");
        });
    }
    TStringList MakeSingle(ReportKind kind, const std::string& format) {
        return Make(kind, format, [&](ReportRun&, TStringList& page) {
            single_ = std::make_unique<TRptMainFunOrg>(run_);
            single_->MakeReport(page, reports_.path() + "single.htm");
        });
    }

    // A whole report through the report-run thread; its saved page.
    TStringList RunReport(ReportKind kind, const std::string& format) {
        ReportRequest fields;
        fields.Queries = WindowTexts();
        fields.Kind = kind;
        fields.Format = format;
        fields.Inputs = inputs_;
        fields.OutputFile = reports_.path() + "TempRpt1.htm";
        fields.TabTag = "1";
        fields.TabState = "0";
        window_->RptFormat.Set(format);
        window_->BeginReportBusy(kind);
        thread_ = TCreatRpt::Start(fields, window_);
        EXPECT_TRUE(loop_.PumpUntil([&] { return thread_->Finished(); }));
        TStringList page;
        page.LoadFromFile(fields.OutputFile);
        return page;
    }

    // Starts a combined report through the report-run thread, stops it while
    // its first pass's workers ask the service and pumps the UI until the
    // report thread has ended, as the window's close waits for it.
    void StopWhileTheWorkersRun() {
        inputs_ = {"清华大学", "", "锂离子电池", "", ""};
        ReportRequest fields;
        fields.Queries = WindowTexts();
        fields.Kind = ReportKind::Combined;
        fields.Format = "2";
        fields.Inputs = inputs_;
        fields.OutputFile = reports_.path() + "TempRpt1.htm";
        fields.TabTag = "1";
        fields.TabState = "0";
        window_->RptFormat.Set("2");
        window_->BeginReportBusy(ReportKind::Combined);
        thread_ = TCreatRpt::Start(fields, window_);
        ASSERT_TRUE(
            loop_.PumpUntil([&] { return service.requestsTo(test::DataPath).size() >= 4; }));
        thread_->Stop();
        ASSERT_TRUE(loop_.PumpUntil([&] { return thread_->Finished(); }));
    }

    // The texts of the headings of a kind, without their notes, in page order.
    static std::vector<std::string> Headings(const TStringList& page, const std::string& tag) {
        std::vector<std::string> texts;
        const std::string open = "<" + tag + ">";
        for (const std::string& line : page.Lines()) {
            if (!line.starts_with(open))
                continue;
            std::string text = line.substr(open.size());
            text = text.substr(0, std::min(text.find("<span"), text.find("</" + tag + ">")));
            texts.push_back(text);
        }
        return texts;
    }

    // Whether the stand-in found anything for the search of a database code.
    bool StandInHits(const std::string& dbType) const {
        for (const ServiceRequest& r : service.requestsTo(test::DataPath))
            if (r.field("dbType") == dbType)
                return standin::SearchHitCount(r.field("qstr"), dbType) > 0;
        return false;
    }

    // The h4 count lines a detailed pass gives its databases with hits:
    // labelStart and the running number, the caption and suffix.
    static std::vector<std::string> CountLineStarts(const ClassicPass& pass,
                                                    const std::string& labelStart,
                                                    const std::string& suffix) {
        std::vector<std::string> starts;
        int number = 0;
        for (int k = 1; k <= ClassicDatabaseCount; ++k)
            if (pass.Totals[static_cast<size_t>(ClassicTotalSlot(k))] > 0)
                starts.push_back(labelStart + IntToStr(++number) + suffix +
                                 Databases[k - 1].caption);
        return starts;
    }

    static bool AnyHits(const ClassicPass& pass) {
        return std::any_of(pass.Totals.begin(), pass.Totals.end(), [](int t) { return t > 0; });
    }

    // Every total is what the stand-in answered to the pass's own search of
    // the database (a database without an expression is searched all the same).
    void ExpectStandInTotals(const ClassicPass& pass) const {
        const auto requests = service.requestsTo(test::DataPath);
        for (int k = 1; k <= ClassicDatabaseCount; ++k) {
            const std::string query = Utf8Encode(pass.Queries[static_cast<size_t>(k - 1)]);
            const auto asked = std::find_if(requests.begin(), requests.end(), [&](const auto& r) {
                return r.field("qstr") == query && r.field("dbType") == Databases[k - 1].dbType;
            });
            ASSERT_NE(asked, requests.end()) << Databases[k - 1].dbType;
            EXPECT_EQ(pass.Totals[static_cast<size_t>(ClassicTotalSlot(k))],
                      ReplyTotalHits(standin::ClassicSearchReply(*asked).body))
                << Databases[k - 1].dbType;
        }
    }

    static std::vector<std::string> Starting(const std::vector<std::string>& texts,
                                             const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& t : texts)
            if (t.starts_with(start))
                found.push_back(t);
        return found;
    }

    // The patents' searches fail on every attempt, every one or those of
    // their five years only; every other search is answered.
    void FailPatentSearches(bool fiveYearsOnly) {
        service.handle(test::DataPath, [fiveYearsOnly](const ServiceRequest& r) {
            const bool yearly = r.field("qstr").find("YEAR") != std::string::npos;
            if (r.field("dbType") != "105" || (fiveYearsOnly && !yearly))
                return standin::ClassicSearchReply(r);
            ServiceReply failed;
            failed.status = 500;
            return failed;
        });
    }

    test::TempDir reports_;
    std::shared_ptr<ReportRun> run_;
    std::shared_ptr<TCreatRpt> thread_;
    std::unique_ptr<TRptMainFunction> combined_;
    std::unique_ptr<TRptMainFunOrg> single_;
};

TEST_F(ClassicReportTest, CombinedReportOfAllFiveElementsInBothFormats) {
    inputs_ = {"清华大学", "张三", "锂离子电池", "国家自然科学基金", "TP3"};
    const std::vector<std::string> labels = {
        "(清华大学)", "(锂离子电池)",
        "(清华大学) AND (张三) AND (锂离子电池) AND (国家自然科学基金) AND (TP3)"};
    for (const std::string format : {"1", "2"}) {
        SCOPED_TRACE("format " + format);
        service.clearRequests();
        const TStringList page = MakeCombined(format);
        const auto& passes = combined_->Passes();
        ASSERT_EQ(passes.size(), 3u);

        std::vector<std::string> h2 = {"1.机构简介", "2.人物介绍", "3.科研产出分析"};
        int next = 3;
        if (format == "2" && StandInHits("112"))
            h2.push_back(IntToStr(++next) + ".媒体相关报道");
        h2.push_back(IntToStr(++next) + ".人物合作关系");
        EXPECT_EQ(Headings(page, "h2"), h2);

        // Overview numbers run on across the passes; a pass without hits
        // takes one number and writes nothing.
        std::vector<std::string> h3 = {"3.1科研产出综合情况"};
        int overview = 0;
        for (size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i]->Label, labels[i]);
            ExpectStandInTotals(*passes[i]);
            ++overview;
            if (!AnyHits(*passes[i]))
                continue;
            h3.push_back("3.1." + IntToStr(overview) + "【" + labels[i] + "】综合科研产出");
            h3.push_back("3.1." + IntToStr(++overview) + "【" + labels[i] + "】近5年科研产出");
        }
        std::vector<std::string> h4;
        if (format == "2") {
            h3.push_back("3.2 科研产出详细情况");
            for (size_t i = 0; i < passes.size(); ++i) {
                const std::string d = "3.2." + IntToStr(static_cast<long long>(i) + 1);
                h3.push_back(d + " 【" + labels[i] + "】科研产出详细情况");
                // The merge numbers the databases with hits without gaps.
                for (const std::string& start : CountLineStarts(*passes[i], d + ".", ""))
                    h4.push_back(start + "情况(共计");
            }
        }
        EXPECT_EQ(Headings(page, "h3"), h3);
        const auto written = Headings(page, "h4");
        ASSERT_EQ(written.size(), h4.size());
        for (size_t i = 0; i < h4.size(); ++i)
            EXPECT_TRUE(written[i].starts_with(h4[i])) << written[i] << " / " << h4[i];
        EXPECT_EQ(page.Text().find("9999"), std::string::npos);
        EXPECT_EQ(page.Text().find("旧报告"), std::string::npos) << "an earlier report's text";
    }
}

TEST_F(ClassicReportTest, CombinedPageShowsTheStandInsValues) {
    inputs_ = {"清华大学", "", "锂离子电池", "", ""};
    const TStringList page = MakeCombined("2");
    // The organisation introduction, one block per field of its record; from
    // its last line on every block of the page is followed by a rule.
    std::string introQuery;
    for (const ServiceRequest& r : service.requestsTo(test::DataPath))
        if (r.field("dbType") == "11" && r.field("fmtType") == "0")
            introQuery = r.field("qstr");
    ASSERT_FALSE(introQuery.empty());
    const auto fields = standin::OrgIntroductionFields(introQuery);
    const int first =
        page.IndexOf(Utf8Decode(fields[0].Name) + ":" + Utf8Decode(fields[0].Value) + "<br>");
    ASSERT_GE(first, 0);
    EXPECT_EQ(page.Get(first + 1),
              Utf8Decode(fields[1].Name) + ":" + Utf8Decode(fields[1].Value) + "<br>");
    EXPECT_EQ(page.Get(first + 4), "<hr>");

    // Every count line and the totals table carry the stand-in's totals.
    for (const auto& pass : combined_->Passes()) {
        ExpectStandInTotals(*pass);
        for (int k = 1; k <= ClassicDatabaseCount; ++k) {
            const int total = pass->Totals[static_cast<size_t>(ClassicTotalSlot(k))];
            if (total > 0) {
                EXPECT_NE(page.Text().find(std::string(Databases[k - 1].caption) +
                                           "情况(共计 <span class=\"number\"> <a HREF="),
                          std::string::npos);
            }
        }
    }
    // The page grows in the tab: it is saved and shown on the way.
    const std::string file = reports_.path() + "combined.htm";
    std::vector<int> shown;
    for (const auto& load : ui_.loads)
        if (load.fileName == file)
            shown.push_back(load.fileLines);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.front(), 0);
    EXPECT_LT(shown.back(), page.Count());
    EXPECT_EQ(combined_->Passes()[0]->Elements.TopicText, "");
    EXPECT_EQ(combined_->Passes()[1]->Elements.OrgText, "");
}

TEST_F(ClassicReportTest, WorkersOfAPassWriteOnlyIntoTheirOwnPass) {
    inputs_ = {"清华大学", "", "锂离子电池", "", ""};
    MakeCombined("2");
    const auto& passes = combined_->Passes();
    ASSERT_EQ(passes.size(), 3u);
    for (int k = 1; k <= ClassicDatabaseCount; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        EXPECT_EQ(passes[0]->Queries[i].find("锂离子电池"), std::string::npos) << k;
        EXPECT_EQ(passes[1]->Queries[i].find("清华大学"), std::string::npos) << k;
    }
    for (const auto& pass : passes) {
        ExpectStandInTotals(*pass);
        // Each database's lists were merged once into the detailed part.
        for (int k = 1; k <= ClassicDatabaseCount; ++k) {
            const auto lists = pass->Lists.ListsOf(k);
            const bool hits = pass->Totals[static_cast<size_t>(ClassicTotalSlot(k))] > 0;
            EXPECT_EQ(lists.A.Count() > 0, hits) << k;
        }
    }
}

TEST_F(ClassicReportTest, TopicAloneIsASubjectPassWithRecommendations) {
    inputs_ = {"", "", "锂离子电池", "", ""};
    const TStringList page = MakeCombined("2");
    const auto& passes = combined_->Passes();
    ASSERT_EQ(passes.size(), 1u);
    const ClassicPass& pass = *passes[0];
    EXPECT_EQ(pass.Subject, "主题");

    std::vector<std::string> h2 = {"1.科研产出分析"};
    int next = 1;
    if (StandInHits("113"))
        h2.push_back(IntToStr(++next) + ".主题相关产品及服务企业");
    const std::string tables = IntToStr(++next);
    h2.push_back(tables + ".主题推荐");
    if (StandInHits("112"))
        h2.push_back(IntToStr(++next) + ".媒体相关报道");
    EXPECT_EQ(Headings(page, "h2"), h2);

    // Databases 1 to 6 write four blocks, 7 to 9 the count line only.
    std::vector<std::string> h4;
    int number = 0;
    for (int k = 1; k <= ClassicDatabaseCount; ++k) {
        if (pass.Totals[static_cast<size_t>(ClassicTotalSlot(k))] <= 0)
            continue;
        const std::string caption = Databases[k - 1].caption;
        const std::string base = "1.2.1." + IntToStr(++number);
        if (k > 6) {
            h4.push_back(base + caption + "情况(共计");
            continue;
        }
        h4.push_back(base + ".1" + caption + "情况(共计");
        h4.push_back(base + ".2主题【(锂离子电池)】" + caption + "较多的机构");
        h4.push_back(base + ".3主题【(锂离子电池)】" + caption + "较多的人物");
        h4.push_back(base + ".4近5年" + caption + "情况");
    }
    const auto written = Headings(page, "h4");
    ASSERT_EQ(written.size(), h4.size());
    for (size_t i = 0; i < h4.size(); ++i)
        EXPECT_TRUE(written[i].starts_with(h4[i])) << written[i] << " / " << h4[i];

    const auto h3 = Headings(page, "h3");
    EXPECT_NE(std::find(h3.begin(), h3.end(), tables + ".1研究领域推荐机构"), h3.end());
    EXPECT_NE(std::find(h3.begin(), h3.end(), tables + ".2研究领域推荐人物"), h3.end());
    // The recommendation tables show the journals' ranking of the stand-in.
    const TopOutputLists organisations = combined_->ResultLists()->Organisations();
    ASSERT_GT(organisations[4].Names.Count(), 0);
    EXPECT_NE(page.Text().find(organisations[4].Names[0]), std::string::npos);
}

TEST_F(ClassicReportTest, TopicAloneInTheSimpleFormatFillsListsButWritesNoDetails) {
    inputs_ = {"", "", "锂离子电池", "", ""};
    const TStringList page = MakeCombined("1");
    ClassicPass& pass = *combined_->Passes().at(0);
    EXPECT_EQ(pass.Variant, ClassicVariant::Simple);
    EXPECT_TRUE(Headings(page, "h4").empty());
    EXPECT_EQ(Headings(page, "h2"), (std::vector<std::string>{"1.科研产出分析", "2.主题推荐"}));
    for (int k = 1; k <= ClassicDatabaseCount; ++k) {
        const auto lists = pass.Lists.ListsOf(k);
        EXPECT_EQ(lists.A.Count() + lists.B.Count() + lists.C.Count() + lists.D.Count(), 0);
    }
    EXPECT_GT(combined_->ResultLists()->List(22).Count(), 0) << "journal organisations";
    if (pass.Totals[static_cast<size_t>(ClassicTotalSlot(1))] > 0) {
        EXPECT_NE(GetFiveYearQuery(run_->FiveYears, "MDS_qikan", 5), "0");
    }
}

// kind, intro heading ("" for none), the analysis heading's number.
struct SingleKindCase {
    ReportKind kind;
    TFiveElement inputs;
    const char* intro;
    const char* own;
    int analysisNo;
};

TEST_F(ClassicReportTest, EverySingleElementKindInBothFormats) {
    const SingleKindCase cases[] = {
        {ReportKind::Organisation, {"清华大学", "", "", "", ""}, "1.机构简介", "(清华大学)", 2},
        {ReportKind::Person, {"", "张三", "", "", ""}, "1.人物介绍", "(张三)", 2},
        {ReportKind::Topic, {"", "", "锂离子电池", "", ""}, "", "(锂离子电池)", 1},
        {ReportKind::Fund,
         {"", "", "", "国家自然科学基金", ""},
         "1.基金介绍",
         "(国家自然科学基金)",
         2},
        {ReportKind::Discipline, {"", "", "", "", "TP3"}, "1.学科介绍", "(TP3)", 2},
    };
    for (const SingleKindCase& c : cases) {
        for (const std::string format : {"1", "2"}) {
            SCOPED_TRACE(std::string(KindCaption(KindCode(c.kind))) + " format " + format);
            inputs_ = c.inputs;
            service.clearRequests();
            const TStringList page = MakeSingle(c.kind, format);
            const auto& passes = single_->Passes();
            ASSERT_EQ(passes.size(), 1u);
            const ClassicPass& pass = *passes[0];
            ExpectStandInTotals(pass);
            const std::string s = IntToStr(c.analysisNo);

            const auto h2 = Headings(page, "h2");
            std::vector<std::string> start;
            if (*c.intro)
                start.push_back(c.intro);
            start.push_back(s + "." + KindCaption(KindCode(c.kind)) + "科研产出分析");
            ASSERT_GE(h2.size(), start.size());
            EXPECT_EQ(std::vector<std::string>(h2.begin(), h2.begin() + start.size()), start);
            const std::string detailTitle =
                IntToStr(c.analysisNo + 1) + ". 【" + c.own + "】科研产出详细情况";
            EXPECT_EQ(std::count(h2.begin(), h2.end(), detailTitle), format == "2" ? 1 : 0);
            if (c.kind == ReportKind::Person) {
                EXPECT_TRUE(h2.back().ends_with(".人物合作关系"));
            }

            const auto h3 = Headings(page, "h3");
            if (AnyHits(pass)) {
                EXPECT_EQ(h3.at(c.kind == ReportKind::Discipline ? 2 : 0),
                          s + ".1【" + c.own + "】综合科研产出");
            }
            if (c.kind == ReportKind::Discipline) {
                EXPECT_EQ(h3.at(0), "1.1【中图分类简介】");
                EXPECT_EQ(h3.at(1), "1.2 【分类说明】");
            }
            // Detail blocks: the section number and the database's place.
            std::vector<std::string> lines;
            if (format == "2")
                for (const std::string& block :
                     CountLineStarts(pass, IntToStr(c.analysisNo + 1) + ".", ""))
                    lines.push_back(block);
            // Subject passes head their databases' blocks with an h3.
            std::vector<std::string> h4 = Headings(page, "h4");
            h4.insert(h4.end(), h3.begin(), h3.end());
            for (const std::string& line : lines)
                EXPECT_NE(std::find_if(h4.begin(), h4.end(),
                                       [&](const std::string& t) { return t.starts_with(line); }),
                          h4.end())
                    << line;
            EXPECT_EQ(page.Text().find("9999"), std::string::npos);
            EXPECT_EQ(page.Text().find("旧报告"), std::string::npos);
        }
    }
}

TEST_F(ClassicReportTest, PeopleNetworkFrameCarriesTheEscapedNames) {
    NetworkHost.Set("net.example:81");
    inputs_ = {"甲_乙", "A-B.C", "", "", ""};
    const TStringList page = MakeSingle(ReportKind::Person, "1");
    const std::string text = page.Text();
    EXPECT_NE(text.find("<iframe src=\" http://net.example:81/zz/FlashIndexNew.aspx?"
                        "peopleName=A%2DB%2EC&peopleOrg=%E7%94%B2%5F%E4%B9%99\" "
                        "width=600 height=460></iframe>"),
              std::string::npos)
        << text;
}

TEST_F(ClassicReportTest, OrganisationWithTopicRunsTheOrganisationBrieflyFirst) {
    inputs_ = {"清华大学", "", "锂离子电池", "", ""};
    const TStringList page = MakeSingle(ReportKind::Organisation, "2");
    const auto& passes = single_->Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->Variant, ClassicVariant::Simple);
    EXPECT_EQ(passes[0]->Format, "1");
    EXPECT_EQ(passes[0]->Elements.TopicText, "");
    EXPECT_EQ(passes[1]->Variant, ClassicVariant::Detailed);
    EXPECT_EQ(passes[1]->Label, "(清华大学)*(锂离子电池)");

    const auto h3 = Headings(page, "h3");
    const std::string shown = "【(清华大学) AND (锂离子电池)】综合科研产出";
    EXPECT_NE(std::find_if(h3.begin(), h3.end(),
                           [&](const std::string& t) { return t.ends_with(shown); }),
              h3.end());
    const auto h2 = Headings(page, "h2");
    EXPECT_NE(std::find(h2.begin(), h2.end(), "3. 【(清华大学)*(锂离子电池)】科研产出详细情况"),
              h2.end());
    std::vector<std::string> expected;
    for (const std::string& start : CountLineStarts(*passes[1], "3.", ""))
        expected.push_back(start + "(共计");
    const auto h4 = Headings(page, "h4");
    ASSERT_EQ(h4.size(), expected.size());
    for (size_t i = 0; i < h4.size(); ++i)
        EXPECT_TRUE(h4[i].starts_with(expected[i])) << h4[i] << " / " << expected[i];
}

TEST_F(ClassicReportTest, TotalsInCDataSectionsAreReadAsWell) {
    service.handle(test::DataPath, [](const ServiceRequest& request) {
        return standin::WithCDataTotal(standin::ClassicSearchReply(request));
    });
    inputs_ = {"清华大学", "", "", "", ""};
    const TStringList page = MakeCombined("2");
    const ClassicPass& pass = *combined_->Passes().at(0);
    ExpectStandInTotals(pass);
    EXPECT_TRUE(AnyHits(pass));
    EXPECT_FALSE(Headings(page, "h4").empty());
}

TEST_F(ClassicReportTest, AServiceThatFailsLeavesHeadingsOnly) {
    service.setFault(test::DataPath, ServiceFault::HttpStatus(500));
    inputs_ = {"清华大学", "", "", "", ""};
    const TStringList page = MakeCombined("2");
    EXPECT_EQ(Headings(page, "h2"), (std::vector<std::string>{"1.机构简介", "2.科研产出分析"}));
    EXPECT_EQ(Headings(page, "h3"),
              (std::vector<std::string>{"2.1科研产出综合情况", "2.2 科研产出详细情况",
                                        "2.2.1 【(清华大学)】科研产出详细情况"}));
    EXPECT_TRUE(Headings(page, "h4").empty());
    EXPECT_EQ(run_->ClassicOverviewNo, 1);
}

// The patents' searches fail on every attempt: the overview names them,
// and its totals and five-year tables and charts show "未取得数据" in their
// column instead of an invented 0, while every other column keeps its count.
TEST_F(ClassicReportTest, ADatabaseTheServiceFailedHasNoCountInTheOverview) {
    FailPatentSearches(false);
    inputs_ = {"清华大学", "", "", "", ""};
    const TStringList page = MakeSingle(ReportKind::Organisation, "2");
    const ClassicPass& pass = *single_->Passes().at(0);
    ASSERT_TRUE(AnyHits(pass));
    for (int k = 1; k <= ClassicDatabaseCount; ++k)
        EXPECT_EQ(pass.TotalMissing[static_cast<size_t>(k - 1)], k == 5) << k;

    const std::string text = page.Text();
    EXPECT_NE(text.find("未取得数据：申请专利"), std::string::npos);
    // The totals chart's patent column, the hidden totals table's and the
    // five-year table's five rows: no 0 where the count is missing.
    EXPECT_NE(text.find("<td class=\"td2\">未取得数据</td><td class=\"td2\">"), std::string::npos);
    EXPECT_EQ(FindAll(text, "<td>未取得数据</td>").size(), 1u + 5u);
    EXPECT_EQ(FindAll(text, "title=\"专利未取得数据\"></td>").size(), 5u);
    EXPECT_EQ(FindAll(text, "title=\"专利0篇\"").size(), 0u);
}

// The patents' total is answered, their five-year searches fail: the
// overview lacks their five-year counts and names them, and the run counts
// them among the parts without data.
TEST_F(ClassicReportTest, ADatabaseWhoseFiveYearCountsFailedIsNamedInTheOverview) {
    FailPatentSearches(true);
    inputs_ = {"清华大学", "", "", "", ""};
    const TStringList page = MakeSingle(ReportKind::Organisation, "2");
    const ClassicPass& pass = *single_->Passes().at(0);
    ASSERT_GT(pass.Totals[static_cast<size_t>(ClassicTotalSlot(5))], 0);
    for (int k = 1; k <= ClassicDatabaseCount; ++k) {
        EXPECT_FALSE(pass.TotalMissing[static_cast<size_t>(k - 1)]) << k;
        EXPECT_EQ(pass.Failed[static_cast<size_t>(k - 1)], k == 5) << k;
    }
    EXPECT_NE(page.Text().find("未取得数据：申请专利"), std::string::npos);
    EXPECT_EQ(run_->FailedSections(), std::vector<std::string>{"申请专利"});
}

TEST_F(ClassicReportTest, AFailedClusterRequestLeavesTheRankingsEmpty) {
    service.setFault(test::ClusterPath, ServiceFault::HttpStatus(500));
    inputs_ = {"", "", "锂离子电池", "", ""};
    const TStringList page = MakeCombined("2");
    for (int list = 2; list <= 25; ++list)
        EXPECT_EQ(combined_->ResultLists()->List(list).Count(), 0) << list;
    // The ranking blocks keep their headings and read that their tables
    // could not be had.
    int rankings = 0;
    for (int i = 0; i < page.Count(); ++i) {
        if (page[i].find("较多的机构</h4>") == std::string::npos &&
            page[i].find("较多的人物</h4>") == std::string::npos)
            continue;
        ++rankings;
        EXPECT_EQ(page.Get(i + 1), NoDataHtmlContent) << page[i];
    }
    EXPECT_GT(rankings, 0);
    EXPECT_FALSE(Headings(page, "h3").empty());
}

TEST_F(ClassicReportTest, AStopWhileTheWorkersRunEndsTheReport) {
    StopWhileTheWorkersRun();
    EXPECT_EQ(thread_->Outcome(), ReportRunOutcome::Stopped);
    EXPECT_NE(window_->TabStateList.Values("1"), TabStateHtmlFinished);
    // The stopped pass's workers were gone before the report thread ended:
    // once the run is no longer the current report, only its thread holds
    // it, so nothing of the run can outlive what waits for that thread.
    SetCurrentReportRun(nullptr);
    EXPECT_EQ(thread_->Run().use_count(), 1);
    // No pass after the stopped one asked anything.
    const size_t asked = service.requestsTo(test::DataPath).size();
    loop_.Pump();
    EXPECT_EQ(service.requestsTo(test::DataPath).size(), asked);
}

// The program ends at once after a stopped report, as it does once a close
// has waited for the report threads: nothing of the stopped pass runs on
// while the program's static objects go (AddressSanitizer tells a use of one
// after its end).
TEST_F(ClassicReportTest, TheProgramEndsRightAfterAStoppedReport) {
#if defined(__SANITIZE_THREAD__)
    // A program that ends at once leaves its ended threads unjoined, which
    // ThreadSanitizer reports as leaks and turns into a failed exit.
    GTEST_SKIP() << "not under ThreadSanitizer: it counts the ended threads left at the exit as "
                    "leaks; the address build runs this case";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StopWhileTheWorkersRun();
            const bool stopped = thread_->Outcome() == ReportRunOutcome::Stopped;
            // The service is another program's: it goes first.
            service.stop();
            std::exit(stopped ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ClassicReportTest, ReportRunThreadMakesClassicReportsOfEveryKind) {
    const std::pair<ReportKind, const char*> cases[] = {
        {ReportKind::Combined, "1"},
        {ReportKind::Topic, "2"},
        {ReportKind::Fund, "5"},
    };
    for (const auto& [kind, format] : cases) {
        SCOPED_TRACE(format);
        inputs_ = {"", "", "锂离子电池", "国家自然科学基金", ""};
        const TStringList page = RunReport(kind, format);
        EXPECT_EQ(thread_->Outcome(), ReportRunOutcome::Finished);
        EXPECT_EQ(window_->TabStateList.Values("1"), TabStateHtmlFinished);
        const auto h2 = Headings(page, "h2");
        ASSERT_FALSE(h2.empty());
        EXPECT_NE(page.Text().find("科研产出分析"), std::string::npos);
        EXPECT_EQ(page.Get(page.Count() - 1), "</body> </html>");
    }
}

} // namespace
} // namespace korim
