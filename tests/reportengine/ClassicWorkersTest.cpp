// The end of a pass of the classic generators: a stopped pass returns once
// the workers it started are gone, or after its bound, on a clock the test
// moves itself. The test thread is the UI thread and pumps only when a case
// says so, so no worker can end (its end handler runs on the UI thread) before
// the test lets it.
#include "reportengine/classic/ClassicWorkers.h"
#include "reportmodel/ReportRun.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "testservice/SearchReplies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace korim {
namespace {

using namespace std::chrono_literals;

// Waits in real time, without pumping the UI, until a thread of the test has
// come where done() says; false after the limit (a guard against a hang).
bool RealWaitUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ClassicWorkersTest : public test::SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        DisplayNum = 3;
        service.handle(test::DataPath, [](const ServiceRequest& request) {
            return standin::DataFactoryReplyWithHits(request, 5);
        });
        run_ = Start(ReportKind::Organisation, "2");
        pass_->Generator = ClassicGenerator::SingleElement;
        pass_->Variant = ClassicVariant::Detailed;
        pass_->Format = "2";
        pass_->Elements.OrgText = "(清华大学)";
        pass_->LabelBase = "3";
        ownersBefore_ = run_.use_count();
    }
    void TearDown() override {
        // A case that failed half-way: its workers end once the UI thread
        // runs their end handlers, and its clock is running again.
        if (pass_thread_.joinable()) {
            run_->RequestStop();
            loop_.PumpUntil([this] { return returned_.load(); });
            pass_thread_.join();
        }
        // Every worker let go: none outlives the case.
        loop_.PumpUntil([&] { return run_.use_count() == ownersBefore_; });
        SectionThreadTest::TearDown();
    }

    // Starts the pass on a report thread of the test and waits until it polls
    // for its workers' ends (all nine started).
    void StartPass() {
        pass_thread_ = std::thread([this] {
            const ClassicPage page(run_, nullptr, folder_.path() + "page.htm", "1");
            RunClassicWorkers(page, pass_, std::make_shared<TRptFunctionRec>());
            returned_ = true;
        });
        ASSERT_TRUE(RealWaitUntil([] { return ClockTimeToNextPauseEnd() == 5000; }));
    }
    // Stops the run; true once the pass pauses in its wait for the workers,
    // false when it returned at the stop.
    bool StopAndSeeThePassWait() {
        run_->RequestStop();
        EXPECT_TRUE(RealWaitUntil(
            [this] { return returned_ || ClockTimeToNextPauseEnd() == ClassicWorkersEndPollMs; }));
        return !returned_;
    }
    // Moves the clock a poll at a time while the pass waits on it, until it
    // returned or the clock moved by limitMs.
    void AdvanceWhileThePassWaits(const test::ScopedManualClock& clock, int64_t limitMs) {
        ASSERT_TRUE(RealWaitUntil([&] {
            if (!returned_ && clock.Advanced() < static_cast<uint64_t>(limitMs))
                test::AdvanceWhileWaiting(ClassicWorkersEndPollMs);
            return returned_.load() || clock.Advanced() >= static_cast<uint64_t>(limitMs);
        }));
    }
    void JoinPass() {
        ASSERT_TRUE(RealWaitUntil([this] { return returned_.load(); }));
        pass_thread_.join();
    }

    std::shared_ptr<ReportRun> run_;
    std::shared_ptr<ClassicPass> pass_ = std::make_shared<ClassicPass>();
    long ownersBefore_ = 0;
    std::thread pass_thread_;
    std::atomic<bool> returned_{false};
};

TEST_F(ClassicWorkersTest, AStoppedPassReturnsOnceItsWorkersAreGone) {
    const test::ScopedManualClock clock;
    StartPass();
    ASSERT_TRUE(StopAndSeeThePassWait());
    // The workers end as soon as the UI thread runs their end handlers; the
    // pass then returns at one of its next looks, before its bound.
    ASSERT_TRUE(loop_.PumpUntil([&] { return run_->ClassicFinishedCount.load() == 9; }));
    EXPECT_FALSE(returned_);
    AdvanceWhileThePassWaits(clock, ClassicWorkersEndWaitMs.load());
    JoinPass();
    EXPECT_LT(clock.Advanced(), static_cast<uint64_t>(ClassicWorkersEndWaitMs.load()));
    // No worker holds the run any more: each was gone, its thread joined.
    EXPECT_EQ(run_.use_count(), ownersBefore_);
}

TEST_F(ClassicWorkersTest, AStoppedPassGivesUpOnWorkersThatDoNotEndWithinItsBound) {
    const test::ScopedManualClock clock;
    StartPass();
    ASSERT_TRUE(StopAndSeeThePassWait());
    // The UI thread is not pumped: no worker can end.
    AdvanceWhileThePassWaits(clock, ClassicWorkersEndWaitMs.load() - ClassicWorkersEndPollMs);
    EXPECT_FALSE(returned_) << clock.Advanced();
    AdvanceWhileThePassWaits(clock, 2 * ClassicWorkersEndWaitMs.load());
    JoinPass();
    EXPECT_GE(clock.Advanced(), static_cast<uint64_t>(ClassicWorkersEndWaitMs.load()));
    EXPECT_LE(clock.Advanced(),
              static_cast<uint64_t>(ClassicWorkersEndWaitMs.load() + ClassicWorkersEndPollMs));
    EXPECT_EQ(run_->ClassicFinishedCount.load(), 0);
}

} // namespace
} // namespace korim
