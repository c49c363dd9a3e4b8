#pragma once
// The window on its reports page, where a test makes reports of every kind
// and format as the user does (ReportWindowFixture::StartReport, MadeReport).
#include "common/settings/Settings.h"
#include "platform/UserPrompts.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "wordreports/WordReportBuilders.h"

namespace korim {

// The window on its reports page, ready to make reports of every format.
class ReportsPageFixture : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        // No watch-list request after the report: its thread is no part of it.
        AddWatchAfterReport = false;
        RegisterWordReportBuilders();
        StartOnReportsPage();
    }

    // The run's reports pass their pauses this many times faster; the
    // service keeps its own pace.
    test::ScopedClockScale clock_{1000};
    PromptScript prompts;

private:
    test::ScopedSettings settings_;
};

} // namespace korim
