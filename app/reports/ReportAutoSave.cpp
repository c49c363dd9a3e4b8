/*
 * Two one-second timers each watch one tab set through Arm, one for the fund kind and one for the
 * combined kind. On each tick the watched tab's run is checked. Once the report is finished and
 * the delay has passed, the tab is brought forward, the code waits for the browser to finish
 * loading, and the kind's save button is clicked. The combined timer also sets the window's
 * RptFormat to "0" on every tick, before the check.
 */
#include "app/reports/ReportAutoSave.h"

#include "app/reports/ReportSaving.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "reportengine/run/CreatRpt.h"

#include <QTabWidget>

#include <utility>

namespace korim {

ReportAutoSave::ReportAutoSave(ReportSavingHost& form, SaverOf saver,
                               std::shared_ptr<MainWindow> core, RunOfTab runOf, QObject* parent)
    : QObject(parent), form_(form), saver_(std::move(saver)), core_(std::move(core)),
      runOf_(std::move(runOf)) {
    tmr_JJ = new TTimer("tmr_JJ", 1000, this);
    tmr_ZH = new TTimer("tmr_ZH", 1000, this);
    tmr_JJ->OnTimer = [this](TTimer& timer) { Tick(timer, fundWatch_, KindTabFund); };
    tmr_ZH->OnTimer = [this](TTimer& timer) {
        core_->RptFormat.Set("0");
        Tick(timer, combinedWatch_, KindTabCombined);
    };
}

void ReportAutoSave::Arm(ReportKind kind, const std::string& tag) {
    const bool fund = kind == ReportKind::Fund;
    if (!fund && kind != ReportKind::Combined)
        return;
    (fund ? fundWatch_ : combinedWatch_) = Watch{tag};
    (fund ? tmr_JJ : tmr_ZH)->SetEnabled(true);
}

int ReportAutoSave::TabIndexOf(const std::string& tag) const {
    const QTabWidget* tabs = form_.ReportTabWidget();
    for (int index = 0; index < tabs->count(); ++index) {
        const QWidget* tab = tabs->widget(index);
        // Tabs are matched by their integer "tag" property written back as text, so only a tag in
        // plain decimal form can match.
        if (tab && IntToStr(tab->property("tag").toInt()) == tag)
            return index;
    }
    return -1;
}

void ReportAutoSave::Tick(TTimer& timer, Watch& watch, int kindTab) {
    const auto run = runOf_(watch.tag);
    // A run that is still going keeps the timer waiting. A missing run ends the watch below.
    if (run && !run->Finished())
        return;
    const int index = TabIndexOf(watch.tag);
    // Only a finished report that is not saved yet: a failed or stopped run,
    // a closed tab or a tab saved meanwhile ends the watch.
    if (!run || index < 0 || core_->TabState(watch.tag) != TabStateHtmlFinished) {
        timer.SetEnabled(false);
        return;
    }
    const uint64_t now = GetTickCount();
    // The delay counts from the first tick that finds the report finished. With 1000 ms ticks and
    // the 3000 ms delay, the save comes about three ticks later.
    if (!watch.ready) {
        watch.ready = true;
        watch.readySince = now;
    }
    // A save already in progress puts the auto-save off but does not end the watch.
    if (now - watch.readySince < AutoSaveDelayMs || saver_().Saving())
        return;
    // The save works on the tab shown, and an archive needs its page loaded.
    if (form_.ReportTabWidget()->currentIndex() != index) {
        form_.ReportTabWidget()->setCurrentIndex(index);
        // After switching tabs the tick returns at once. A later tick then checks that the tab is
        // current and its page has loaded.
        return;
    }
    if (form_.WbMain()->Loading())
        return;
    // The timer stops before the click, so each arming leads to at most one save.
    timer.SetEnabled(false);
    saver_().ClickSaveButton(kindTab);
}

} // namespace korim
