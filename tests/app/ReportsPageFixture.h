#pragma once
// The window on its reports page, where a test makes reports of every kind
// and format as the user does.
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportTabs.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/WordReportBuilders.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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

    // The report as the user asks for it: the kind's input typed, the make
    // button's menu entry chosen, a Word report's file named in its save
    // dialog. The run of the tab.
    std::shared_ptr<TCreatRpt> StartReport(int tab, const char* input, const char* entry) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(tab);
        panel->MainField(tab)->setText(ToQString(input));
        prompts.QueueFileName(dir.path() + "report.doc");
        panel->MakeButton(tab)->menu()->findChild<QAction*>(QLatin1String(entry))->trigger();
        return form->Tabs->TabRun(form->CurrentTabTag());
    }

    // A report made as the user makes it: the kind's page chosen, its input
    // typed (typeInput), the make button's menu entry chosen and, when file
    // is not empty, that file named in the save dialog. Returns the tab's run
    // once it has ended (and a classic report's page is saved); nullptr, told
    // as a failure, when none started or it did not end.
    std::shared_ptr<TCreatRpt> MadeReport(int tab, const std::function<void()>& typeInput,
                                          const char* entry, const std::string& file,
                                          bool classic) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(tab);
        typeInput();
        if (!file.empty())
            prompts.QueueFileName(file);
        panel->MakeButton(tab)->menu()->findChild<QAction*>(QLatin1String(entry))->trigger();
        const std::string tag = form->CurrentTabTag();
        const std::shared_ptr<TCreatRpt> thread = form->Tabs->TabRun(tag);
        if (!thread) {
            ADD_FAILURE() << "no report started";
            return nullptr;
        }
        if (!test::PumpQtUntil(
                [&] {
                    return thread->Finished() &&
                           (!classic || core->TabState(tag) == std::string(TabStateSaved));
                },
                std::chrono::minutes(5))) {
            ADD_FAILURE() << "the run did not end";
            return nullptr;
        }
        return thread;
    }

    // The run's reports pass their pauses this many times faster; the
    // service keeps its own pace.
    test::ScopedClockScale clock_{1000};
    PromptScript prompts;

private:
    test::ScopedSettings settings_;
};

} // namespace korim
