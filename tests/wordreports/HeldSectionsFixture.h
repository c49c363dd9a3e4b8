#pragma once
// The waits of both report frames for sections the service holds: a few plan
// rows as the topic report in both editions, the stand-in holding the
// searches of chosen databases, and a clock that moves only while nothing
// but held sections runs, so that every bound of a wait is met to the
// millisecond on any machine. This is the test program that links both
// frames.
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "reportengine/html/HtmlReportFrame.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/SectionThread.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/HeldRequests.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/support/ScopedSettings.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/SearchReplies.h"
#include "wordreports/WordQueries.h"
#include "wordreports/WordReportFrame.h"
#include "wordreports/WordReportKind.h"
#include "wordreports/WordReportTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim::test {

// The body of the small Word reports' template.
inline const std::string SmallWordBody = "<w:body xmlns:w=\"urn:w\">";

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
    const ScopedReportBuilder htmlBuilder_;
    const ScopedReportBuilder wordBuilder_;
};

// The wait of the held-section cases: no whole number of polls.
inline constexpr int64_t HeldWaitMs = 7300;

// A database whose searches the stand-in holds.
struct HeldDatabase {
    const char* database;
    // Its searches answered with no hits before the service holds one.
    int answeredFirst = 0;
    // Clock ms after its first held search the service lets it go; 0: none is
    // held; -1: held until the case ends.
    int64_t releasedAfter = -1;
    // Let go with an HTTP error instead of an answer with hits.
    bool failsWhenLetGo = false;
};

// One case: the report's format ("3" the page, "5" the Word file), its
// rows and gap filling, the Word batch size and LastSectionsWaitMs.
struct HeldCase {
    const char* format;
    std::span<const SectionPlanRow> rows;
    RefillPlan refill = {};
    int batchSize = 10;
    int64_t waitMs = HeldWaitMs;
};

// A held database and how many of its searches the report sends.
struct HeldAsked {
    HeldDatabase held;
    int asked;
};

// A case of the bounds of the waits: the report is written within endsWithin
// clock ms of the first held search, each held database is asked as often as
// given, and the report lacks exactly the sections missing.
struct BoundCase {
    const char* name;
    HeldCase report;
    std::vector<HeldAsked> held;
    int64_t endsWithin;
    std::vector<std::string> missing;
};

class HeldSectionsTest : public WordReportTest {
protected:
    // A held database as the service saw it.
    struct Held {
        HeldDatabase setup;
        HeldRequests requests;
        std::atomic<int> asked{0};
        std::atomic<uint64_t> heldAt{0}; // the clock at its first held search
        std::atomic<bool> letGo{false};
    };

    void SetUp() override {
        WordReportTest::SetUp();
        window_->ModelPath.Set(models_.path());
        ASSERT_TRUE(WriteFileBytes(models_.path() + "small.htm", "<html><body></body></html>"));
    }
    void TearDown() override {
        LetAllGo();
        WordReportTest::TearDown();
    }

    // Starts a case's report through the report-run thread on the manual
    // clock, its settings put back at its end (EndHeldCase). Every other
    // search is answered with 12 hits.
    std::shared_ptr<TCreatRpt> StartHeldCase(const HeldCase& c,
                                             const std::vector<HeldDatabase>& held) {
        settings_.emplace();
        LastSectionsWaitMs = c.waitMs;
        ThreadBatchSize = c.batchSize;
        rows_ = c.rows;
        report_ = std::make_unique<SmallReportInBothEditions>(c.rows, models_.path(), c.refill);
        HoldSearches(held);
        clock_.emplace();
        return StartTopicReport(c.format, Page(), WordFile());
    }

    // Pumps until the report thread has ended (false: it did not within the
    // real-time limit), letting a database go once its time has come and
    // moving the clock only while every running section holds a held search
    // (a section given up on holds the clock until it has ended). `each`
    // runs first at every look. endedAt_ is the clock at the end.
    bool PumpHeldCase(const std::shared_ptr<TCreatRpt>& thread,
                      const std::function<void()>& each = {}) {
        ReportRun& run = *thread->Run();
        return loop_.PumpUntil([&] {
            if (each)
                each();
            const uint64_t now = GetTickCount();
            for (const std::unique_ptr<Held>& h : *held_) {
                if (!h->letGo && h->setup.releasedAfter > 0 && h->heldAt != 0 &&
                    now >= h->heldAt + static_cast<uint64_t>(h->setup.releasedAfter)) {
                    h->letGo = true;
                    h->requests.Release();
                }
            }
            if (thread->Finished()) {
                endedAt_ = GetTickCount();
                return true;
            }
            // A report thread waiting for this loop to run a call of its
            // (its bounded wait is on the clock) waits for the loop, not for
            // time: moving the clock then would end the report late.
            // Read before the look: a section started while the loop looks
            // is not seen yet, but the report thread's next pause is.
            const uint64_t pauses = ClockPausesBegun();
            if (RunningThreads(run) == HoldingSections(run) && !thread->WaitsForUiThread())
                AdvanceWhileWaiting(100, pauses);
            return false;
        });
    }

    // Lets every held search go, ends the run (stopped when it did not end by
    // itself) and its sections, and puts the case's settings back.
    bool EndHeldCase(const std::shared_ptr<TCreatRpt>& thread, bool ended) {
        LetAllGo();
        const bool over = EndCaseRun(thread, *thread->Run(), ended);
        clock_.reset();
        report_.reset();
        settings_.reset();
        return over;
    }

    // Runs the cases in turn; a fatal failure ends them.
    void ExpectBoundedWaits(std::span<const BoundCase> cases) {
        for (const BoundCase& c : cases) {
            ExpectBoundedWait(c);
            if (HasFatalFailure())
                return;
        }
    }
    void ExpectBoundedWait(const BoundCase& c) {
        SCOPED_TRACE(c.name);
        std::vector<HeldDatabase> held;
        for (const HeldAsked& h : c.held)
            held.push_back(h.held);
        const auto thread = StartHeldCase(c.report, held);
        const bool ended = PumpHeldCase(thread);
        const uint64_t firstHeldAt = FirstHeldAt();
        const std::shared_ptr<ReportRun> run = thread->Run();
        ASSERT_TRUE(EndHeldCase(thread, ended));
        EXPECT_TRUE(ended) << "the report waited on for the held sections";
        if (!ended)
            return;
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        ASSERT_NE(firstHeldAt, UINT64_MAX);
        EXPECT_LE(endedAt_ - firstHeldAt, static_cast<uint64_t>(c.endsWithin));
        for (const HeldAsked& h : c.held)
            EXPECT_EQ(HeldOf(h.held.database).asked, h.asked) << h.held.database;
        EXPECT_EQ(run->MissingCodes.Get(), c.missing);
    }

    Held& HeldOf(std::string_view database) {
        for (const std::unique_ptr<Held>& h : *held_)
            if (h->setup.database == database)
                return *h;
        ADD_FAILURE() << "not held: " << database;
        return *held_->front();
    }
    // Whether a section of the code still runs.
    static bool Runs(ReportRun& run, std::string_view code) {
        for (const std::shared_ptr<TThread>& t : run.State().Threads()) {
            const auto* section = dynamic_cast<const TSectionThread*>(t.get());
            if (section && section->Code() == code && !t->Finished())
                return true;
        }
        return false;
    }
    // The first held search of any database, UINT64_MAX when none was held.
    uint64_t FirstHeldAt() const {
        uint64_t first = UINT64_MAX;
        for (const std::unique_ptr<Held>& h : *held_)
            if (h->heldAt != 0)
                first = std::min<uint64_t>(first, h->heldAt);
        return first;
    }

    std::string WordFile() const { return reports_.path() + "held.doc"; }
    std::string Page() const { return reports_.path() + "TempRpt1.htm"; }

    uint64_t endedAt_ = 0;

private:
    // The handler keeps its own share of the states: a held search may still
    // wake after its case.
    void HoldSearches(const std::vector<HeldDatabase>& held) {
        LetAllGo();
        held_ = std::make_shared<std::vector<std::unique_ptr<Held>>>();
        for (const HeldDatabase& setup : held) {
            held_->push_back(std::make_unique<Held>());
            held_->back()->setup = setup;
        }
        service.handle(DataPath, [states = held_](const ServiceRequest& r) {
            for (const std::unique_ptr<Held>& h : *states) {
                if (r.field("type") == "3" || r.field("dbType") != h->setup.database)
                    continue;
                if (h->asked.fetch_add(1) < h->setup.answeredFirst)
                    return standin::DataFactoryReplyWithHits(r, 0);
                if (h->setup.releasedAfter == 0)
                    break;
                uint64_t none = 0;
                h->heldAt.compare_exchange_strong(none, GetTickCount());
                h->requests.Hold();
                if (h->setup.failsWhenLetGo) {
                    ServiceReply failed;
                    failed.status = 500;
                    return failed;
                }
                break;
            }
            return standin::DataFactoryReplyWithHits(r, 12);
        });
    }
    void LetAllGo() {
        for (const std::unique_ptr<Held>& h : *held_)
            h->requests.Release();
    }
    // The running sections that wait for a search the service holds and that
    // no wait has given up on.
    int HoldingSections(ReportRun& run) {
        int holding = 0;
        for (const std::shared_ptr<TThread>& t : run.State().Threads()) {
            const auto* section = dynamic_cast<const TSectionThread*>(t.get());
            if (!section || t->Finished() || section->GivenUp())
                continue;
            const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const SectionPlanRow& r) {
                return section->Code() == r.code;
            });
            if (row == rows_.end())
                continue;
            for (const std::unique_ptr<Held>& h : *held_)
                if (h->setup.database == std::string_view(row->dbType) && !h->letGo &&
                    h->requests.Held() > 0)
                    ++holding;
        }
        return holding;
    }

    TempDir models_;
    std::span<const SectionPlanRow> rows_;
    std::shared_ptr<std::vector<std::unique_ptr<Held>>> held_ =
        std::make_shared<std::vector<std::unique_ptr<Held>>>();
    std::optional<ScopedSettings> settings_;
    std::unique_ptr<SmallReportInBothEditions> report_;
    std::optional<ScopedManualClock> clock_;
};

} // namespace korim::test
