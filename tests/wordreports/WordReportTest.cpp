// Whole Word reports against the in-process stand-in, and what a report
// holds or refuses when its sections failed or came back empty. The waits
// for sections, the gap filler's restarts and the give-up on a section have
// files of their own beside this one.
#include "common/expr/QueryLanguage.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/XmlCheck.h"
#include "reportengine/html/HtmlReportFrame.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/ClusterThread.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/SectionThread.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/support/ScopedSettings.h"
#include "tests/wordreports/HeldSectionsFixture.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/ClassicReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionRepliesOrgPerson.h"
#include "testservice/SectionThreadReplies.h"
#include "wordreports/MyFunRptMain3SubjectWord.h"
#include "wordreports/WordQueries.h"
#include "wordreports/WordReportBuilders.h"
#include "wordreports/WordReportFrame.h"
#include "wordreports/WordReportTables.h"
#include "wordreports/WordReportTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace korim {
namespace {

using test::SmallWordBody;
using test::SmallWordReport;
using test::WordReportTest;

// The placeholder keys of a template.
std::vector<std::string> TemplateKeys(const char* templateName) {
    const std::string text = Utf8Decode(
        ReadFileBytes(test::WordProgramFolder() + "projmodel/" + templateName).value_or(""));
    std::vector<std::string> keys;
    for (size_t at : FindAll(text, "{#"))
        keys.push_back(text.substr(at + 2, text.find('}', at) - at - 2));
    return keys;
}

// Every key of the key list stands in the template, every placeholder of the
// template is one the report fills, and the markers the comparison reads are
// there.
TEST(WordTemplates, HoldEveryKeyOfTheirReport) {
    for (const WordReportKind* kind :
         {&TopicWordReport(), &OrgWordReport(), &SubjectWordReport()}) {
        const std::vector<std::string> inTemplate = TemplateKeys(kind->templateName);
        std::set<std::string> filled;
        for (const WordKeyRow& row : kind->keys)
            filled.insert(row.key);
        for (int n = 1; n <= 9; ++n)
            filled.insert("t." + IntToStr(n));
        EXPECT_EQ(std::set<std::string>(inTemplate.begin(), inTemplate.end()), filled)
            << kind->templateName;
        const std::string text =
            Utf8Decode(ReadFileBytes(test::WordProgramFolder() + "projmodel/" + kind->templateName)
                           .value_or(""));
        EXPECT_EQ(CountSubstr(text, RptTypeMarker), 1) << kind->templateName;
        const std::string totals = TextBetween(TableTotalMarker, EndTableTotalMarker, text);
        EXPECT_EQ(CountSubstr(totals, "{#t."), 9) << kind->templateName;
        EXPECT_EQ(totals.find("CDATA"), std::string::npos);
    }
}

// The Word plans are the shared plans with the Word edition's edits: every
// section once, every section the gap filler restarts among them, and no
// record list asked for as an HTML page.
TEST(WordPlans, HoldEverySectionOnceInWordFormats) {
    const struct {
        const WordReportKind& kind;
        size_t sections;
    } cases[] = {{TopicWordReport(), 47},
                 {OrgWordReport(), 55},
                 {SubjectWordReport(), 32},
                 {PersonWordReport(), 32}};
    for (const auto& c : cases) {
        const SectionPlan& plan = c.kind.plan;
        EXPECT_EQ(plan.rows.size(), c.sections) << c.kind.templateName;
        std::set<std::string> codes;
        for (const SectionPlanRow& row : plan.rows) {
            EXPECT_TRUE(codes.insert(LowerCase(row.code)).second) << row.code;
            EXPECT_STRNE(row.fmtType, HtmlListFormat) << row.code;
        }
        std::vector<RefillGroup> groups = c.kind.refill.others;
        groups.push_back(c.kind.refill.lead);
        groups.push_back(c.kind.refill.follower);
        for (const RefillGroup& group : groups)
            for (const RefillMember& member : group)
                EXPECT_NE(FindPlanRow(plan, member.code), nullptr) << member.code;
    }
}

TEST_F(WordReportTest, WholeTopicReport) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "5");
    const std::string doc = WholeReport<TMyFunRptMain3KeyWord>(run, "topic.doc", TopicWordReport());
    ASSERT_FALSE(doc.empty());
    TRptAnalyseGVar& state = run->State();
    EXPECT_GE(state.FinishedCount, 47);
    EXPECT_NE(doc.find("数据来源说明"), std::string::npos);
    EXPECT_NE(doc.find("储能"), std::string::npos);
    // The nine counts as links to their searches, in the totals table.
    const std::string totals = TextBetween(TableTotalMarker, EndTableTotalMarker, doc);
    int linked = 0;
    for (int n = 1; n <= 9; ++n) {
        const std::string count = state.Content("k2.1." + IntToStr(n));
        linked += Trim(count) != "0" && !Trim(count).empty();
        EXPECT_NE(totals.find("<![CDATA[" + (Trim(count).empty() ? "0" : count) + "]]>"),
                  std::string::npos)
            << n;
    }
    EXPECT_GT(linked, 0);
    EXPECT_EQ(CountSubstr(totals, "<w:hlink "), linked);
    // The charts are pictures inside the document.
    EXPECT_GE(CountSubstr(doc, "<w:binData"), 15);
    EXPECT_EQ(CountSubstr(doc, "<w:binData"), CountSubstr(doc, "<v:imagedata"));
    // A record of the stand-in's latest journal papers.
    const std::string latest =
        Utf8Decode(standin::FormattedRecordTitle(Utf8Encode(state.DbQuery(0)), "204", 0));
    ASSERT_FALSE(latest.empty());
    EXPECT_NE(doc.find(latest), std::string::npos);
    // The co-occurrence table the thesaurus thread stored with k2.2.
    ASSERT_FALSE(state.Content("K8.1").empty());
    // The laws are asked with the long author field; the top-list base query
    // was emptied after its tables.
    EXPECT_EQ(state.DbQuery(6).find("(AU:"), std::string::npos);
    EXPECT_EQ(run->CurJournalQuery.Get(), "");
    // The thesaurus card asks for the topic as typed.
    int cards = 0;
    for (const ServiceRequest& r : service.requestsTo(test::DataPath)) {
        if (r.field("dbType") != "18")
            continue;
        ++cards;
        EXPECT_EQ(Utf8Decode(r.field("qstr")), "CN:储能");
    }
    EXPECT_GE(cards, 1);
}

TEST_F(WordReportTest, WatchRequestGoesOutOnceWithTheJournalQuery) {
    inputs_ = {"", "", "储能", "", ""};
    AddWatchAfterReport = true;
    WatchType.Set("5");
    WatchKeywords.Set("储能");
    const auto run = Start(ReportKind::Topic, "5");
    Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "first.doc");
    EXPECT_FALSE(AddWatchAfterReport);
    // The report does not wait for it.
    ASSERT_TRUE(loop_.PumpUntil([&] { return !ui_.popups.empty(); }));
    const std::vector<ServiceRequest> sent = service.requestsTo(WatchListPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("AType"), "5");
    EXPECT_EQ(sent[0].field("ExpandStr"), Utf8Encode(run->State().DbQuery(0)));
    Make<TMyFunRptMain3KeyWord>(Start(ReportKind::Topic, "5"), reports_.path() + "second.doc");
    EXPECT_EQ(service.requestsTo(WatchListPath).size(), 1u);
}

// With loadTrace 1 the sorted lists go into the private trace folder under
// the report kind's names.
TEST_F(WordReportTest, DebugDumpsWithLoadTrace) {
    test::TempDir cache;
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    LoadTrace = 1;
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "5");
    Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "topic.doc");
    // No dump once the cache folder is the user's again.
    LoadTrace = 0;
    if (old)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    const auto [requests, contents] = run->State().WithLock([](const TRptAnalyseGVar::Lists& l) {
        return std::make_pair(l.RequestList.Text(), l.ContentStore.Text());
    });
    const std::string trace = cache.path() + "korim/trace/";
    EXPECT_EQ(ReadFileBytes(trace + "jpwGHListSearchKey.text"), requests);
    EXPECT_EQ(ReadFileBytes(trace + "jpwgHListRstKey.text"), contents);
}

TEST_F(WordReportTest, WholeOrganisationReport) {
    inputs_ = {"清华大学", "", "", "", ""};
    // The title block shows the run's organisation names, not the window's,
    // which a later report may already have changed.
    CurOrgNames.Set("北京大学");
    const auto run = Start(ReportKind::Organisation, "5");
    const std::string doc = WholeReport<TMyFunRptMain3OrgWord>(run, "org.doc", OrgWordReport());
    ASSERT_FALSE(doc.empty());
    TRptAnalyseGVar& state = run->State();
    EXPECT_GE(CountSubstr(TextBetween(TableTotalMarker, EndTableTotalMarker, doc), "<w:hlink "), 1);
    EXPECT_GE(CountSubstr(doc, "<w:binData"), 15);
    // The profile, the co-operation table and the subject-output table.
    std::string profile;
    for (const ServiceRequest& r : service.requestsTo(test::DataPath))
        if (r.field("dbType") == "11")
            profile = Utf8Decode(standin::ProfileText(r.field("qstr")));
    ASSERT_FALSE(profile.empty());
    EXPECT_NE(doc.find(profile), std::string::npos);
    EXPECT_NE(doc.find("合作机构"), std::string::npos);
    EXPECT_NE(doc.find("清华大学"), std::string::npos);
    EXPECT_NE(
        doc.find(TMyFunRptMain3Common::TitleBlockWord("清华大学", "", "", "", "", "清华大学")),
        std::string::npos);
    TRecXKData rows;
    for (const char* code : {"o3.1.3", "o3.2.4", "o3.3.3", "AA1.1", "AA1.2", "AA1.3"})
        TMyFunRptMain3Common::AddSubjectOutputRow(state.Content(code), rows);
    EXPECT_NE(doc.find(TMyFunRptMain3Common::SubjectOutputTableWord(rows)), std::string::npos);
    // No section stores o9.1.
    EXPECT_NE(doc.find("十四、相关院士</w:t></w:r></w:p>\r\n" + std::string(WordEmptyMarker)),
              std::string::npos);
    // The subject table's preview is in the grid.
    EXPECT_TRUE(RowReady(*run, "o2.2"));
    EXPECT_EQ(Documents("完成机构相关科研产出总体分析_学科科研产出统计表内容下载").size(), 1u);
    EXPECT_EQ(state.DbQuery(0), run->CurJournalQuery.Get());
}

TEST_F(WordReportTest, WholeDisciplineReport) {
    inputs_ = {"", "", "", "", "TP3"};
    const auto run = Start(ReportKind::Discipline, "5");
    const std::string doc =
        WholeReport<TMyFunRptMain3SubjectWord>(run, "subject.doc", SubjectWordReport());
    ASSERT_FALSE(doc.empty());
    TRptAnalyseGVar& state = run->State();
    EXPECT_GE(CountSubstr(doc, "<w:binData"), 10);
    // The class query asks the library classes.
    std::string classQuery;
    for (const ServiceRequest& r : service.requestsTo(test::DataPath))
        if (r.field("dbType") == "14")
            classQuery = r.field("qstr");
    EXPECT_NE(classQuery.find("CID"), std::string::npos) << classQuery;
    // The media section is searched but shown nowhere; s5.4 is always empty.
    EXPECT_FALSE(state.Content("s11.1").empty());
    EXPECT_NE(doc.find("标准相关产品</w:t></w:r></w:p>\r\n" + std::string(WordEmptyMarker)),
              std::string::npos);
    // A discipline alone gives no patent and no law query: their counts start
    // no thread, are not missing, and show the plain zero cell.
    EXPECT_EQ(state.DbQuery(4), "");
    EXPECT_EQ(state.DbQuery(6), "");
    for (const ServiceRequest& r : service.requestsTo(test::DataPath)) {
        EXPECT_NE(r.field("dbType"), "313");
        EXPECT_NE(r.field("dbType"), "107");
    }
    EXPECT_EQ(RequestLines(*run, "s2.1.5"), 0);
    EXPECT_GE(CountSubstr(TextBetween(TableTotalMarker, EndTableTotalMarker, doc),
                          "<w:r><w:t><![CDATA[0]]></w:t></w:r>"),
              2);
}

// The report-run thread dispatches Word reports to these builders; a
// template that is missing ends the run as a failure naming it, with no
// Word file.
TEST_F(WordReportTest, ThroughTheReportRunThread) {
    RegisterWordReportBuilders();
    const auto runReport = [&](const std::string& wordFile) {
        return RunTopicThroughReportThread(wordFile)->Outcome();
    };
    const std::string file = reports_.path() + "TempRpt.doc";
    EXPECT_EQ(runReport(file), ReportRunOutcome::Finished);
    EXPECT_EQ(window_->TabState("1"), TabStateWordFinished);
    EXPECT_EQ(window_->LastRptFile.Get(), file);
    EXPECT_EQ(ui_.completionHints.back(), "报告[" + file + "]生成完毕!");
    ParsedDocument(ReadFileBytes(file).value_or(""));

    test::TempDir empty;
    window_->ModelPath.Set(empty.path());
    StatusCapture capture;
    const std::string second = reports_.path() + "second.doc";
    EXPECT_EQ(runReport(second), ReportRunOutcome::Failed);
    EXPECT_TRUE(capture.Has(StatusKind::Failure, "htmlmodelKey.doc"));
    EXPECT_FALSE(FileExists(second));
    EXPECT_EQ(window_->TabState("1"), "0");
    RegisterReportBuilder("TMyFunRptMain3KeyWord", nullptr);
    RegisterReportBuilder("TMyFunRptMain3OrgWord", nullptr);
}

// A failure is known by its failed requests, never by an empty store. A
// section whose requests failed on every attempt is missing: it reads
// "未取得数据", is named on the failure line and in the run's missing codes,
// and the hint says the report is incomplete. A section the service answered
// without records (a cluster of no terms) and one that asked nothing and
// stored nothing (here: a row whose thread cannot start) are filled with the
// empty marker: no failure, which the hint counts apart.
TEST_F(WordReportTest, FailedSectionsAreMissingAndEmptyAnswersAreResults) {
    static constexpr SectionPlanRow rows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        {"x9", static_cast<PlanThread>(99), PlanQuery::Journal},
        SearchRow("k3.2.6", "102", WordListFormat, PlanQuery::Journal),
        ClusterRow("k10.1", ClusterFiveYears, "312", "", "200", "3", PlanQuery::Journal, true),
    };
    test::TempDir models;
    const SmallWordReport small(rows, models.path());
    service.handle(test::DataPath, test::FailingDatabase("102", &standin::DataFactoryReply));
    service.handle(test::ClusterPath, [](const ServiceRequest&) {
        ServiceReply nothing;
        nothing.body = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
        return nothing;
    });
    window_->ModelPath.Set(models.path());
    const test::ScopedReportBuilder builder(
        "TMyFunRptMain3KeyWord", [&small](const ReportBuildCall& call) {
            TWordReportFrame(call.Run, small.Kind(), RequestOf(call).WordFile).MakeReport();
        });
    const std::string file = reports_.path() + "small-report.doc";
    StatusCapture capture;
    const auto thread = RunTopicThroughReportThread(file);
    ASSERT_TRUE(thread->Finished());

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(ui_.completionHints.back(),
              "报告[" + file + "]生成完毕，但有1个部分未取得数据（另有2个部分没有结果）！");
    EXPECT_TRUE(capture.Has(StatusKind::Failure, "1个部分未取得数据：k3.2.6"));
    EXPECT_FALSE(capture.Has(StatusKind::Failure, "聚类失败"));
    EXPECT_EQ(thread->Run()->MissingCodes.Get(), std::vector<std::string>{"k3.2.6"});
    EXPECT_EQ(thread->Run()->FailedSections(), std::vector<std::string>{"k3.2.6"});
    const std::string doc = Utf8Decode(ReadFileBytes(file).value_or(""));
    const std::string count = thread->Run()->State().Content("k2.1.1");
    ASSERT_FALSE(count.empty());
    // The bare count is text of a paragraph of its own.
    EXPECT_EQ(doc, SmallWordBody + "<w:p><w:r><w:t>" + count + "</w:t></w:r></w:p>" +
                       WordEmptyMarker + NoDataWordContent + WordEmptyMarker + "</w:body>");
}

// A run every section of which failed wrote nothing worth a document: no
// file is written, the run fails, and the tab's page and the window's line
// say that no data could be had and why; the grid marks what failed. A run
// that got data from one database keeps its document and the finished line
// with its count of missing parts.
TEST_F(WordReportTest, ARunThatGotNoDataWritesNoDocument) {
    RegisterWordReportBuilders();
    struct Case {
        const char* name;
        const char* answeredDatabase; // the one database the service answers; none: nothing
    };
    const Case cases[] = {{"nothing answered", nullptr}, {"one database answered", "106"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.completionHints.clear();
        ui_.failureHints.clear();
        const auto refuse = [](const ServiceRequest&) {
            ServiceReply failed;
            failed.status = 503;
            return failed;
        };
        service.handle(
            test::DataPath, [database = c.answeredDatabase, refuse](const ServiceRequest& r) {
                return database && r.field("dbType") == database ? standin::DataFactoryReply(r)
                                                                 : refuse(r);
            });
        service.handle(test::ClusterPath, refuse);
        const std::string file = reports_.path() + "nothing.doc";
        const auto thread = RunTopicThroughReportThread(file);
        const std::shared_ptr<ReportRun> run = thread->Run();
        ASSERT_FALSE(run->MissingCodes.Get().empty());
        if (c.answeredDatabase) {
            EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
            EXPECT_TRUE(FileExists(file));
            EXPECT_EQ(run->NothingHad.Get(), "");
            EXPECT_TRUE(ui_.failureHints.empty());
            ASSERT_FALSE(ui_.completionHints.empty());
            EXPECT_NE(ui_.completionHints.back().find(
                          "生成完毕，但有" +
                          IntToStr(static_cast<long long>(run->MissingCodes.Get().size())) +
                          "个部分未取得数据"),
                      std::string::npos)
                << ui_.completionHints.back();
            continue;
        }
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
        EXPECT_FALSE(FileExists(file));
        const std::string told = run->NothingHad.Get();
        EXPECT_TRUE(told.starts_with("报告未生成：未能取得任何数据（")) << told;
        EXPECT_TRUE(ui_.completionHints.empty());
        EXPECT_EQ(ui_.failureHints, std::vector<std::string>{told});
        const std::string page = ReadFileBytes(reports_.path() + "TempRpt1.htm").value_or("");
        EXPECT_NE(page.find(told), std::string::npos) << page;
        EXPECT_EQ(page.find("生成完毕"), std::string::npos) << page;
        const THashedStringList* table = RptModelGVar().SectionTable(ReportKind::Topic, "5");
        int rows = 0;
        for (const std::string& code : run->MissingCodes.Get())
            if (const int row = table->IndexOfName(code) + 1; row > 0) {
                ++rows;
                EXPECT_EQ(window_->AdvStringGrid1.Cell(2, row), GridFailedText) << code;
            }
        EXPECT_GT(rows, 0);
    }
    RegisterReportBuilder("TMyFunRptMain3KeyWord", nullptr);
    RegisterReportBuilder("TMyFunRptMain3OrgWord", nullptr);
}

// Every chart picture of the report that cannot be had, or is no PNG
// picture, is left out and counted: the completion hint, the run's failed
// charts (which the batch run tells) and the process grid say so; the
// sections themselves all got their data.
TEST_F(WordReportTest, MissingChartPicturesAreCounted) {
    RegisterWordReportBuilders();
    struct Case {
        const char* name;
        const char* published; // the picture's bytes; none: no picture at all
    };
    const Case cases[] = {{"no picture", nullptr}, {"not a PNG", "<html><body>busy</body></html>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ChartPictures(service, c.published);
        StatusCapture capture;
        const std::string file = reports_.path() + "charts.doc";
        const auto thread = RunTopicThroughReportThread(file);
        ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        const std::vector<std::string> charts = thread->Run()->FailedCharts.Get();
        EXPECT_GE(charts.size(), 15u);
        EXPECT_TRUE(thread->Run()->MissingCodes.Get().empty());
        // (The trend's own preview picture is missing as well, which leaves
        // that section without a result, though not without data.)
        const std::string hint = ui_.completionHints.back();
        EXPECT_TRUE(hint.starts_with("报告[" + file + "]生成完毕，但有" +
                                     IntToStr(static_cast<long long>(charts.size())) +
                                     "幅图表未能生成"))
            << hint;
        EXPECT_TRUE(hint.ends_with("！")) << hint;
        EXPECT_EQ(hint.find("未取得数据"), std::string::npos) << hint;
        const std::string doc = ParsedDocument(ReadFileBytes(file).value_or(""));
        EXPECT_EQ(CountSubstr(doc, "<w:binData"), 0);
        // The chart below the totals table (文献总体产出统计) reads as a part
        // that could not be had, not as an empty answer.
        const size_t totals = doc.find("</w:tbl>", doc.find(EndTableTotalMarker));
        ASSERT_NE(totals, std::string::npos);
        const size_t chart = doc.find("<w:p>", totals);
        ASSERT_NE(chart, std::string::npos);
        EXPECT_EQ(doc.compare(chart, std::strlen(NoDataWordContent), NoDataWordContent), 0)
            << doc.substr(chart, 200);
        EXPECT_TRUE(
            capture.Has(StatusKind::Failure, c.published ? "图表图片无效" : "图表图片未能取得"));
        // The grid rows of those charts do not show them as done.
        const THashedStringList* table = RptModelGVar().SectionTable(ReportKind::Topic, "5");
        int rows = 0;
        for (const std::string& code : charts) {
            const int row = table->IndexOfName(code) + 1;
            if (row <= 0)
                continue;
            ++rows;
            EXPECT_EQ(window_->AdvStringGrid1.Cell(2, row), GridFailedText) << code;
        }
        EXPECT_GT(rows, 0);
    }
    RegisterReportBuilder("TMyFunRptMain3KeyWord", nullptr);
    RegisterReportBuilder("TMyFunRptMain3OrgWord", nullptr);
}

// A service fragment goes into the document only as it can stand there: a
// name with "<" and "&" and a script element beside the academicians' list
// (k9.1) leave a well-formed document that shows the name as written.
TEST_F(WordReportTest, AHostileFragmentLeavesAWellFormedDocument) {
    RegisterWordReportBuilders();
    service.handle(test::DataPath, [](const ServiceRequest& r) {
        if (r.field("dbType") != "12")
            return standin::ClassicSearchReply(r);
        ServiceReply reply;
        reply.body = standin::SearchHead("MDS_Experts", 1, 1) +
                     "<w:p><w:r><w:t>\xE5\xBC\xA0<\xE4\xB8\x89 & Sons</w:t></w:r></w:p>"
                     "<script>alert(1)</script>";
        return reply;
    });
    const std::string file = reports_.path() + "hostile.doc";
    const auto thread = RunTopicThroughReportThread(file);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::string bytes = ReadFileBytes(file).value_or("");
    EXPECT_EQ(XmlWellFormedError(bytes), "");
    XmlDocument document;
    ASSERT_TRUE(document.LoadXmlUtf8(bytes)) << document.ErrorText();
    const std::string text = document.Node().Text();
    EXPECT_NE(text.find("张<三 & Sons"), std::string::npos);
    EXPECT_NE(text.find("<script>alert(1)</script>"), std::string::npos);
    EXPECT_EQ(document.ElementsByTagName("script").size(), 0u);
    RegisterReportBuilder("TMyFunRptMain3KeyWord", nullptr);
    RegisterReportBuilder("TMyFunRptMain3OrgWord", nullptr);
}

// A finished document that a word processor could not read is no report:
// the run fails, says why, and writes no file ("已保存" is never said).
TEST_F(WordReportTest, ADocumentThatIsNotWellFormedIsAFailedReport) {
    static constexpr SectionPlanRow rows[] = {CountRow("k2.1.1", "204", PlanQuery::Journal)};
    static const SectionPlan plan{rows, 0, 0, 0};
    static const RefillPlan refill{};
    static const WordReportKind kind{
        ReportKind::Topic, "k", "broken.doc",       "Key", plan,  refill,
        WordPlanQuery,     0,   PlanQuery::Journal, true,  false, {TextKey("k2.1.1")}};
    test::TempDir models;
    // The template's own text holds a bare "&".
    ASSERT_TRUE(WriteFileBytes(models.path() + "broken.doc",
                               "<w:doc xmlns:w=\"urn:w\"><w:t>R & D</w:t>" +
                                   Utf8Encode(SectionPlaceholder("k2.1.1")) + "</w:doc>"));
    window_->ModelPath.Set(models.path());
    const test::ScopedReportBuilder builder(
        "TMyFunRptMain3KeyWord", [](const ReportBuildCall& call) {
            TWordReportFrame(call.Run, kind, RequestOf(call).WordFile).MakeReport();
        });
    StatusCapture capture;
    const std::string file = reports_.path() + "broken-report.doc";
    const auto thread = RunTopicThroughReportThread(file);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
    EXPECT_TRUE(capture.Has(StatusKind::Failure, "Word报告不是格式正确的XML文档，未保存"));
    EXPECT_FALSE(FileExists(file));
}

} // namespace
} // namespace korim
