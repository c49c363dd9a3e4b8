// Whole Word reports against the in-process stand-in; and the waits of both
// report frames for their sections, the HTML frame's too: their tables run a
// small plan in both editions, and this is the test program that links both.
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
#include "tests/support/HeldRequests.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/support/ScopedSettings.h"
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

constexpr const char* TenYearsUtf8 = "\xE5\x8D\x81\xE5\xB9\xB4"; // "十年"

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

// The first ten-year answer of the theses comes back empty while their count
// has a value: the gap filler starts that section once more and waits for
// it, and the document shows the second answer.
TEST_F(WordReportTest, GapFillerRestartsAndWaitsForTheEmptySectionOfAPair) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "5");
    // The answer holds its own share of the count: a request still in flight
    // when the test ends must not reach the test's stack.
    const auto thesisTrends = std::make_shared<std::atomic<int>>(0);
    service.handle(test::ClusterPath, [thesisTrends](const ServiceRequest& r) {
        if (r.field("rmsName") == "302" && r.field("cName") == TenYearsUtf8 &&
            (*thesisTrends)++ == 0)
            return ServiceReply{};
        return standin::SectionClusterReply(r);
    });
    const std::string doc =
        ParsedDocument(Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "topic.doc"));
    EXPECT_EQ(*thesisTrends, 2);
    const std::string table = run->State().Content("k3.2.1");
    ASSERT_FALSE(table.empty());
    EXPECT_NE(doc.find(TMyFunRptMain3Common::SkipReplyHeader(table, "meta name=", "<w:p>")),
              std::string::npos);
}

// The searches of the Chinese journals hang at the service until released
// (the first section of the topic report is the journals' count).
class HeldJournalSearches {
public:
    explicit HeldJournalSearches(TestService& service) {
        // The handler keeps the gate: a late request finds it open.
        service.handle(test::DataPath, [gate = gate_](const ServiceRequest& r) {
            if (r.field("dbType") == "204") {
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->released.wait(lock, [&] { return gate->open; });
            }
            return standin::SectionThreadSearchReply(r);
        });
    }
    ~HeldJournalSearches() { Release(); }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(gate_->mutex);
            gate_->open = true;
        }
        gate_->released.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The first section hangs at the service: no more than one batch of
// sections starts until it ends.
TEST_F(WordReportTest, LaunchWaitsForEveryFullBatch) {
    inputs_ = {"", "", "储能", "", ""};
    HeldJournalSearches held(service);
    const auto run = Start(ReportKind::Topic, "5");
    const auto started = [&] { return run->State().Threads().size(); };
    bool sawFullBatch = false;
    const std::string doc = Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "topic.doc", [&] {
        if (sawFullBatch || started() < 10)
            return;
        sawFullBatch = true;
        // Many waits of the batch pass on the fast clock; none starts more.
        loop_.PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(started(), 10u);
        held.Release();
    });
    EXPECT_TRUE(sawFullBatch);
    EXPECT_FALSE(doc.empty());
}

TEST_F(WordReportTest, StopDuringABatchWaitEndsWithoutAReport) {
    inputs_ = {"", "", "储能", "", ""};
    HeldJournalSearches held(service);
    const auto run = Start(ReportKind::Topic, "5");
    const std::string file = reports_.path() + "stopped.doc";
    Make<TMyFunRptMain3KeyWord>(run, file, [&] {
        if (run->State().Threads().size() >= 10)
            run->RequestStop();
    });
    held.Release();
    EXPECT_FALSE(FileExists(file));
    WaitForEnds(*run, 10);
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

// The body of the small Word reports' template.
const std::string SmallWordBody = "<w:body xmlns:w=\"urn:w\">";

// A topic report in Word over a few plan rows, without gap filling unless a
// plan is given: a text key per row, and the template "small.doc", written
// into a folder, holds their placeholders in plan order in a bare body.
class SmallWordReport {
public:
    SmallWordReport(std::span<const SectionPlanRow> rows, const std::string& folder,
                    RefillPlan refill = {})
        : plan_{rows, 0, 0, 0},
          refill_(std::move(refill)), kind_{.kind = ReportKind::Topic,
                                            .prefix = "k",
                                            .templateName = "small.doc",
                                            .dumpWord = "Key",
                                            .plan = plan_,
                                            .refill = refill_,
                                            .queryRule = WordPlanQuery,
                                            .topListAfter = 0,
                                            .topListQuery = PlanQuery::Journal,
                                            .refillJoinsLastBatch = true,
                                            .writeStatus = false,
                                            .keys = {}} {
        std::string body = SmallWordBody;
        for (const SectionPlanRow& row : rows) {
            kind_.keys.push_back(TextKey(row.code));
            body += SectionPlaceholder(row.code);
        }
        EXPECT_TRUE(WriteFileBytes(folder + "small.doc", Utf8Encode(body + "</w:body>")));
    }
    const WordReportKind& Kind() const { return kind_; }

private:
    const SectionPlan plan_;
    const RefillPlan refill_;
    WordReportKind kind_;
};

// A few plan rows as the topic report in both editions, registered as its
// HTML ("small.htm" of the folder) and Word builders while it lives.
class SmallReportInBothEditions {
public:
    SmallReportInBothEditions(std::span<const SectionPlanRow> rows, const std::string& folder,
                              const RefillPlan& refill)
        : refill_(refill), word_(rows, folder, refill), plan_{rows, 0, 0, 0}, html_{"small.htm",
                                                                                    plan_,
                                                                                    refill_,
                                                                                    {},
                                                                                    {}},
          htmlBuilder_("TMyFunRptMain3Key",
                       [this](const ReportBuildCall& call) {
                           THtmlReportFrame(call.Run, html_).MakeReport(RequestOf(call).OutputFile);
                       }),
          wordBuilder_("TMyFunRptMain3KeyWord", [this](const ReportBuildCall& call) {
              TWordReportFrame(call.Run, word_.Kind(), RequestOf(call).WordFile).MakeReport();
          }) {}

private:
    const RefillPlan refill_;
    const SmallWordReport word_;
    const SectionPlan plan_;
    const HtmlReportKind html_;
    const test::ScopedReportBuilder htmlBuilder_;
    const test::ScopedReportBuilder wordBuilder_;
};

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
    service.handle(test::DataPath, [](const ServiceRequest& request) {
        if (request.field("dbType") != "102")
            return standin::DataFactoryReply(request);
        ServiceReply failed;
        failed.status = 500;
        return failed;
    });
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

// The launch's last batch, which is no full batch, is given up on once no
// more than two of it run, after LastSectionsWaitMs of the report's clock,
// whatever that time is: shorter than one of the analysis reports' polls of
// five seconds, or between two of them. Here the last batch is the whole
// plan: a count the service answers and two sections it holds, which the
// report then lacks.
TEST_F(WordReportTest, TheLastBatchIsGivenUpOnAfterTheLastSectionsWait) {
    static constexpr SectionPlanRow rows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Journal),
    };
    test::TempDir models;
    const SmallWordReport small(rows, models.path());
    window_->ModelPath.Set(models.path());
    inputs_ = {"", "", "储能", "", ""};
    for (const int64_t waitMs : {2000, 7000}) {
        SCOPED_TRACE(waitMs);
        const test::ScopedManualClock manual;
        LastSectionsWaitMs = waitMs;
        // The wait begins as the last section starts, and the clock stands
        // still from then until the service holds that section too.
        const auto held = std::make_shared<test::HeldRequests>();
        const auto arrived = std::make_shared<std::atomic<int>>(0);
        const auto waitBegan = std::make_shared<std::atomic<uint64_t>>(0);
        service.handle(test::DataPath, [held, arrived, waitBegan](const ServiceRequest& r) {
            if (r.field("dbType") != "12" && r.field("dbType") != "112")
                return standin::DataFactoryReply(r);
            if (arrived->fetch_add(1) == 1)
                *waitBegan = GetTickCount();
            held->Hold();
            return ServiceReply{};
        });
        const auto run = Start(ReportKind::Topic, "5");
        const auto running = [&] { return RunningThreads(*run); };
        std::vector<std::string> missing;
        const std::string file = reports_.path() + "held.doc";
        test::RunBuilderOnThread(
            loop_,
            [&] {
                PrepareExpressions(*run);
                TWordReportFrame frame(run, small.Kind(), file);
                frame.MakeReport();
                missing = frame.MissingSections();
            },
            [&] { run->RequestStop(); },
            [&] {
                // The clock moves only while nothing but the held sections
                // runs, so every poll of the wait counts.
                if (running() == held->Held())
                    test::AdvanceWhileWaiting(100);
            });
        const uint64_t givenUpAt = GetTickCount();
        // Counted before the release: the released sections go on asking.
        const int heldAtGiveUp = held->Held();
        held->Release();
        ASSERT_EQ(heldAtGiveUp, 2);
        EXPECT_EQ(givenUpAt - *waitBegan, static_cast<uint64_t>(waitMs));
        EXPECT_EQ(missing, (std::vector<std::string>{"k9.1", "k10.2"}));
        EXPECT_EQ(CountSubstr(Utf8Decode(ReadFileBytes(file).value_or("")), NoDataWordContent), 2);
        ASSERT_TRUE(loop_.PumpUntil([&] { return running() == 0; }));
    }
}

// A section still running when a wait after the first wave gives up is given
// up on as the first wave's last sections are: one the gap filler started
// again (the two counts disagree) and the service then holds, in the HTML
// and the Word frame, and one the service holds in a full Word batch. The
// report is written LastSectionsWaitMs after the wait began (the last poll
// cut short), names the section as missing, and the section is stopped:
// nothing more is asked of the service.
TEST_F(WordReportTest, ASectionHeldAfterTheFirstWaveIsGivenUpOnAfterTheLastSectionsWait) {
    static constexpr SectionPlanRow counts[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
    };
    static constexpr SectionPlanRow batch[] = {
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        CountRow("k2.1.1", "204", PlanQuery::Journal),
    };
    // An empty count beside a filled one is asked again.
    const RefillPlan countsAgree{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    struct Case {
        const char* name;
        const char* format;
        std::span<const SectionPlanRow> rows;
        const char* heldDatabase;
        int answeredFirst; // its requests the service answers (no hits) before it holds them
        int batchSize;
        const char* missing;
    };
    const Case cases[] = {
        {"html restart", "3", counts, "102", 1, 10, "k2.1.2"},
        {"word restart", "5", counts, "102", 1, 10, "k2.1.2"},
        {"word full batch", "5", batch, "12", 0, 2, "k9.1"},
    };
    constexpr int64_t waitMs = 7300; // no whole number of polls
    test::TempDir models;
    window_->ModelPath.Set(models.path());
    ASSERT_TRUE(WriteFileBytes(models.path() + "small.htm", "<html><body></body></html>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedSettings settings;
        LastSectionsWaitMs = waitMs;
        ThreadBatchSize = c.batchSize;
        const SmallReportInBothEditions report(c.rows, models.path(), countsAgree);
        const auto held = std::make_shared<test::HeldRequests>();
        const auto asked = std::make_shared<std::atomic<int>>(0);
        const auto heldAt = std::make_shared<std::atomic<uint64_t>>(0);
        service.handle(test::DataPath, [c, held, asked, heldAt](const ServiceRequest& r) {
            if (r.field("dbType") != c.heldDatabase || r.field("type") == "3")
                return standin::DataFactoryReplyWithHits(r, 12);
            if (asked->fetch_add(1) < c.answeredFirst)
                return standin::DataFactoryReplyWithHits(r, 0);
            *heldAt = GetTickCount();
            held->Hold();
            return ServiceReply{};
        });
        const test::ScopedManualClock manual;
        const std::string wordFile = reports_.path() + "held.doc";
        const std::string page = reports_.path() + "TempRpt1.htm";
        const auto thread = StartTopicReport(c.format, page, wordFile);
        const std::shared_ptr<ReportRun> run = thread->Run();
        const auto running = [&] { return RunningThreads(*run); };
        // The clock moves only while nothing but the held section runs.
        const bool ended = loop_.PumpUntil([&] {
            if (running() == held->Held())
                test::AdvanceWhileWaiting(100);
            return thread->Finished();
        });
        const uint64_t endedAt = GetTickCount();
        const size_t askedAtEnd = service.requestsTo(test::DataPath).size();
        // The held request has ended, before the service lets it go.
        const bool sectionsEnded = loop_.PumpUntil([&] { return running() == 0; });
        held->Release();
        ASSERT_TRUE(EndCaseRun(thread, *run, ended));
        EXPECT_TRUE(ended) << "the report waited on for the held section";
        if (!ended)
            continue;
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        EXPECT_EQ(held->Held(), 1);
        EXPECT_EQ(endedAt - *heldAt, static_cast<uint64_t>(waitMs));
        EXPECT_TRUE(FileExists(c.format == std::string("5") ? wordFile : page));
        EXPECT_EQ(run->MissingCodes.Get(), std::vector<std::string>{c.missing});
        EXPECT_TRUE(sectionsEnded) << "the held section outlived its run";
        EXPECT_EQ(service.requestsTo(test::DataPath).size(), askedAtEnd);
    }
}

// A section a wait gives up on is stopped at that moment: the request it
// waits for ends then, and it asks and tells nothing more, although its run
// goes on (here waiting for a second held section). Given up on in the
// HTML report's first wave, in a full Word batch, and as a section the Word
// gap filler started again. A second past the give-up the service lets the
// given-up request go with an error, which a section still running would
// take up: it would ask again and tell of its retry.
TEST_F(WordReportTest, ASectionGivenUpOnIsStoppedAtOnce) {
    static constexpr SectionPlanRow firstWave[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
    };
    static constexpr SectionPlanRow fullBatch[] = {
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Journal),
    };
    // An empty count beside a filled one is asked again.
    const RefillPlan countsAgree{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    // A section the service holds, after answering its first requests with
    // no hits.
    struct Held {
        const char* code;
        const char* database;
        int answeredFirst;
    };
    struct Case {
        const char* name;
        const char* format;
        std::span<const SectionPlanRow> rows;
        RefillPlan refill;
        int batchSize;
        Held givenUp;         // given up on first, then let go
        Held after;           // held while the run goes on, until its own wait gives up
        int64_t givenUpAfter; // clock ms from its held request to the give-up
    };
    constexpr int64_t waitMs = 7300;
    const Case cases[] = {
        // the first wave's one counted poll of the 7.3-s wait
        {"first wave",
         "3",
         firstWave,
         countsAgree,
         10,
         {"k9.1", "12", 0},
         {"k2.1.2", "102", 1},
         FinishedWaitPollMs},
        {"full batch", "5", fullBatch, {}, 2, {"k9.1", "12", 0}, {"k10.2", "112", 0}, waitMs},
        {"restart",
         "5",
         firstWave,
         countsAgree,
         10,
         {"k2.1.2", "102", 1},
         {"k9.1", "12", 0},
         waitMs},
    };
    test::TempDir models;
    window_->ModelPath.Set(models.path());
    ASSERT_TRUE(WriteFileBytes(models.path() + "small.htm", "<html><body></body></html>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedSettings settings;
        LastSectionsWaitMs = waitMs;
        ThreadBatchSize = c.batchSize;
        const SmallReportInBothEditions report(c.rows, models.path(), c.refill);
        const auto givenUp = std::make_shared<test::HeldRequests>();
        const auto after = std::make_shared<test::HeldRequests>();
        const auto givenUpAsked = std::make_shared<std::atomic<int>>(0);
        const auto afterAsked = std::make_shared<std::atomic<int>>(0);
        const auto givenUpHeldAt = std::make_shared<std::atomic<uint64_t>>(0);
        service.handle(test::DataPath, [c, givenUp, after, givenUpAsked, afterAsked,
                                        givenUpHeldAt](const ServiceRequest& r) {
            const auto hold = [&r](const Held& held, test::HeldRequests& requests,
                                   std::atomic<int>& asked, std::atomic<uint64_t>* heldAt) {
                if (asked.fetch_add(1) < held.answeredFirst)
                    return standin::DataFactoryReplyWithHits(r, 0);
                if (heldAt && *heldAt == 0)
                    *heldAt = GetTickCount();
                requests.Hold();
                ServiceReply failed;
                failed.status = 500;
                return failed;
            };
            if (r.field("type") != "3" && r.field("dbType") == c.givenUp.database)
                return hold(c.givenUp, *givenUp, *givenUpAsked, givenUpHeldAt.get());
            if (r.field("type") != "3" && r.field("dbType") == c.after.database)
                return hold(c.after, *after, *afterAsked, nullptr);
            return standin::DataFactoryReplyWithHits(r, 12);
        });
        StatusCapture capture;
        const test::ScopedManualClock manual;
        const std::string wordFile = reports_.path() + "held.doc";
        const std::string page = reports_.path() + "TempRpt1.htm";
        const auto thread = StartTopicReport(c.format, page, wordFile);
        const std::shared_ptr<ReportRun> run = thread->Run();
        const auto runs = [&](const char* code) {
            for (const std::shared_ptr<TThread>& t : run->State().Threads()) {
                const auto* section = dynamic_cast<const TSectionThread*>(t.get());
                if (section && section->Code() == code && !t->Finished())
                    return true;
            }
            return false;
        };
        const auto running = [&] { return RunningThreads(*run); };
        bool released = false;
        bool endedBeforeRelease = false;
        int askedAtRelease = 0;
        // The clock moves only while nothing but held sections runs; from
        // its give-up on, the given-up section holds the clock until it has
        // ended.
        const bool ended = loop_.PumpUntil([&] {
            const bool beforeGiveUp =
                *givenUpHeldAt != 0 &&
                GetTickCount() < *givenUpHeldAt + static_cast<uint64_t>(c.givenUpAfter);
            const int holding =
                (givenUp->Held() > 0 && beforeGiveUp && runs(c.givenUp.code) ? 1 : 0) +
                (after->Held() > 0 && runs(c.after.code) ? 1 : 0);
            if (!released && *givenUpHeldAt != 0 &&
                GetTickCount() >= *givenUpHeldAt + waitMs + 1000) {
                released = true;
                endedBeforeRelease = !runs(c.givenUp.code);
                askedAtRelease = *givenUpAsked;
                givenUp->Release();
            } else if (running() == holding) {
                test::AdvanceWhileWaiting(100);
            }
            return thread->Finished();
        });
        givenUp->Release();
        after->Release();
        ASSERT_TRUE(EndCaseRun(thread, *run, ended));
        EXPECT_TRUE(ended) << "the given-up section held the run";
        if (!ended)
            continue;
        ASSERT_TRUE(released) << "the run ended before the given-up request was let go";
        EXPECT_TRUE(endedBeforeRelease) << "the section ran on after it was given up on";
        EXPECT_EQ(*givenUpAsked, askedAtRelease) << "the section asked again";
        for (const StatusLine& line : capture.Lines()) {
            EXPECT_EQ(line.text.find("重试"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("恢复应答"), std::string::npos) << line.text;
        }
        const std::vector<std::string> missing = run->MissingCodes.Get();
        EXPECT_NE(std::find(missing.begin(), missing.end(), c.givenUp.code), missing.end());
    }
}

// Every wait of a report for its sections is bounded by LastSectionsWaitMs,
// and a section given up on is waited for and started no more. The service
// holds chosen requests of some databases (after answering their first ones
// with no hits); the report is written within the bound counted from the
// first held request, each database is asked as often as the rules allow,
// and the report lacks exactly the sections given up on.
// - Three or more sections of a wave held (the HTML first wave, the Word
//   launch's last batch): given up on LastSectionsWaitMs after the wave's
//   last start, not at the requests' own limits.
// - A section of the Word launch's last batch that a full batch of restarts
//   gave up on is not waited for again by the last batch's wait.
// - The gap filler's waits share one LastSectionsWaitMs: a restart held for
//   a while, then answered, leaves the next restart only the rest.
// - A section the first wave gave up on is not started again.
// - Once the restarts' time is used up, nothing more is started.
TEST_F(WordReportTest, EveryWaitForSectionsIsBoundedByTheLastSectionsWait) {
    static constexpr SectionPlanRow fourHeld[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k5.1", "107", WordListFormat, PlanQuery::Law),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Media),
        SearchRow("k5.2", "106", WordListFormat, PlanQuery::Standard),
    };
    static constexpr SectionPlanRow lastBatch[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
    };
    static constexpr SectionPlanRow leadPairRows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
    };
    static constexpr SectionPlanRow pairs[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        CountRow("k2.1.3", "103", PlanQuery::Conference),
        CountRow("k2.1.4", "104", PlanQuery::Achievement),
    };
    // An empty count beside a filled one is asked again: first the lead pair,
    // waited for, then the other pair.
    const RefillPlan leadPair{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    const RefillPlan twoPairs{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}},
        {},
        {{{"k2.1.3", SectionMeasure::Count}, {"k2.1.4", SectionMeasure::Count}}}};
    struct Held {
        const char* database;
        int answeredFirst;     // answered with no hits before the service holds it
        int64_t releasedAfter; // clock ms after it was held, answered then; 0: not held,
                               // -1: held for good
        int asked;             // requests of the database the report sends
    };
    struct Case {
        const char* name;
        const char* format;
        std::span<const SectionPlanRow> rows;
        RefillPlan refill;
        int batchSize;
        std::vector<Held> held;
        int64_t endsWithin; // clock ms from the first held request
        std::vector<std::string> missing;
    };
    constexpr int64_t waitMs = 7300;
    // The four searches of fourHeld, held for good.
    const std::vector<Held> heldForGood = {
        {"107", 0, -1, 1}, {"12", 0, -1, 1}, {"112", 0, -1, 1}, {"106", 0, -1, 1}};
    const std::vector<std::string> fourMissing = {"k5.1", "k9.1", "k10.2", "k5.2"};
    const Case cases[] = {
        {"four held in the first wave",
         "3",
         fourHeld,
         {},
         10,
         heldForGood,
         // the wave's last start is three launches after the first held
         waitMs + 3 * 500,
         fourMissing},
        {"four held in the last batch",
         "5",
         fourHeld,
         {},
         10,
         heldForGood,
         waitMs + 3 * 500,
         fourMissing},
        {"last batch given up on by a full batch",
         "5",
         lastBatch,
         leadPair,
         4,
         {{"102", 1, 0, 2}, {"12", 0, -1, 1}},
         // the batch began two launches before the held section
         waitMs - 2 * 500,
         {"k9.1"}},
        // the restart's launch pause between the two waits is no waiting
        {"restart waits share one wait",
         "3",
         pairs,
         twoPairs,
         10,
         {{"102", 1, 3000, 2}, {"104", 1, -1, 2}},
         waitMs + 500,
         {"k2.1.4"}},
        {"given up on in the first wave: not restarted",
         "3",
         leadPairRows,
         leadPair,
         10,
         {{"102", 0, -1, 1}},
         waitMs,
         {"k2.1.2"}},
        {"restart time used up: no restart",
         "3",
         pairs,
         twoPairs,
         10,
         {{"102", 1, -1, 2}, {"104", 1, -1, 1}},
         waitMs,
         {"k2.1.2"}},
    };
    test::TempDir models;
    window_->ModelPath.Set(models.path());
    ASSERT_TRUE(WriteFileBytes(models.path() + "small.htm", "<html><body></body></html>"));
    struct HeldState {
        Held held;
        test::HeldRequests requests;
        std::atomic<int> asked{0};
        std::atomic<uint64_t> heldAt{0};
        std::atomic<bool> released{false};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedSettings settings;
        LastSectionsWaitMs = waitMs;
        ThreadBatchSize = c.batchSize;
        const SmallReportInBothEditions report(c.rows, models.path(), c.refill);
        auto states = std::make_shared<std::vector<std::unique_ptr<HeldState>>>();
        for (const Held& h : c.held) {
            states->push_back(std::make_unique<HeldState>());
            states->back()->held = h;
        }
        service.handle(test::DataPath, [states](const ServiceRequest& r) {
            for (const std::unique_ptr<HeldState>& s : *states) {
                if (r.field("type") == "3" || r.field("dbType") != s->held.database)
                    continue;
                if (s->asked.fetch_add(1) < s->held.answeredFirst)
                    return standin::DataFactoryReplyWithHits(r, 0);
                if (s->held.releasedAfter != 0) {
                    uint64_t none = 0;
                    s->heldAt.compare_exchange_strong(none, GetTickCount());
                    s->requests.Hold();
                }
                break;
            }
            return standin::DataFactoryReplyWithHits(r, 12);
        });
        const test::ScopedManualClock manual;
        const std::string wordFile = reports_.path() + "held.doc";
        const std::string page = reports_.path() + "TempRpt1.htm";
        const auto thread = StartTopicReport(c.format, page, wordFile);
        const std::shared_ptr<ReportRun> run = thread->Run();
        const auto running = [&] { return RunningThreads(*run); };
        uint64_t endedAt = 0;
        // The clock moves only while nothing but held requests runs (a
        // section given up on may have ended while the service still holds
        // its request).
        const bool ended = loop_.PumpUntil([&] {
            int holding = 0;
            for (const std::unique_ptr<HeldState>& s : *states) {
                if (s->released)
                    continue;
                if (s->held.releasedAfter > 0 && s->heldAt != 0 &&
                    GetTickCount() >= s->heldAt + static_cast<uint64_t>(s->held.releasedAfter)) {
                    s->released = true;
                    s->requests.Release();
                    continue;
                }
                holding += s->requests.Held();
            }
            if (thread->Finished()) {
                endedAt = GetTickCount();
                return true;
            }
            if (running() <= holding)
                test::AdvanceWhileWaiting(100);
            return false;
        });
        uint64_t firstHeldAt = UINT64_MAX;
        for (const std::unique_ptr<HeldState>& s : *states)
            if (s->heldAt != 0)
                firstHeldAt = std::min<uint64_t>(firstHeldAt, s->heldAt);
        for (const std::unique_ptr<HeldState>& s : *states)
            s->requests.Release();
        ASSERT_TRUE(EndCaseRun(thread, *run, ended));
        EXPECT_TRUE(ended) << "the report waited on for the held sections";
        if (!ended)
            continue;
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        ASSERT_NE(firstHeldAt, UINT64_MAX);
        EXPECT_LE(endedAt - firstHeldAt, static_cast<uint64_t>(c.endsWithin));
        for (const std::unique_ptr<HeldState>& s : *states)
            EXPECT_EQ(s->asked, s->held.asked) << s->held.database;
        EXPECT_EQ(run->MissingCodes.Get(), c.missing);
    }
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
