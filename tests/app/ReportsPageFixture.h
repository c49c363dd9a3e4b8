#pragma once
// The window on its reports page, where a test makes reports of every kind
// and format as the user does (ReportWindowFixture::StartReport, MadeReport).
#include "common/settings/Settings.h"
#include "platform/UserPrompts.h"
#include "tests/app/AppFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "wordreports/WordReportBuilders.h"

namespace korim {

// An analysis report whose process grid lists its sections: the kind's page,
// its main field's input and the format (ReportType).
struct ListedReportCase {
    const char* name;
    int tab;
    const char* input;
    int reportType; // 0: HTML, 2: Word
};
using test::PrintTo;

// Every kind and format that lists its sections.
inline constexpr ListedReportCase ListedReportCases[] = {
    {"organisation_html", KindTabOrganisation, "清华大学", 0},
    {"organisation_word", KindTabOrganisation, "清华大学", 2},
    {"person_html", KindTabPerson, "张三", 0},
    {"person_word", KindTabPerson, "张三", 2},
    {"topic_html", KindTabTopic, "储能", 0},
    {"topic_word", KindTabTopic, "储能", 2},
    {"discipline_html", KindTabDiscipline, "TP", 0},
    {"discipline_word", KindTabDiscipline, "TP", 2},
};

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
