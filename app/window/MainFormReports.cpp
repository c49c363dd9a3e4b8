// The main window's entries to saved reports: the report tabs' pop-up menu,
// the comparison list and window, and the spreadsheet export of the active tab.
#include "app/compare/CompareList.h"
#include "app/compare/ExcelExport.h"
#include "app/compare/ReportCompare.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/window/MainForm.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace korim {

// Builds the comparison panel on PgCtrMain and the report tabs' pop-up menu. Each entry runs its
// member function through SafeSlot, under the entry's own object name.
void TMainForm::BuildTabMenu() {
    Compare = new CompareListPanel(*this, PgCtrMain);
    TabPopupMenu = new QMenu(this);
    TabPopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
    // Each entry is an action that carries the given name as its object name. Its trigger calls
    // the member function on this window.
    const auto add = [this](const char* name, const char* caption, void (TMainForm::*fn)()) {
        QAction* action = TabPopupMenu->addAction(ToQString(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, SafeSlot(name, [this, fn] { (this->*fn)(); }));
    };
    add("N6", "新建窗口", &TMainForm::ANewtabExecute);
    add("N10", "加入对比", &TMainForm::N10Click);
    add("N11", "报告比较", &TMainForm::N11Click);
    add("Excel2", "导出Excel", &TMainForm::Excel2Click);
    // The entries work on the active tab: a right click makes its tab active.
    QTabBar* bar = PgCtrMain->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QTabBar::customContextMenuRequested, this,
            SafeSlot("PgCtrMain menu", [this, bar](const QPoint& at) {
                // tabAt gives -1 when the click lands on empty space in the bar. The menu still
                // opens then, and its entries act on the tab that was already active.
                const int index = bar->tabAt(at);
                if (index >= 0)
                    PgCtrMain->setCurrentIndex(index);
                TabPopupMenu->popup(bar->mapToGlobal(at));
            }));
}

void TMainForm::N10Click() {
    Compare->N10Click();
}

void TMainForm::N13Click() {
    TfrmCompareNew window(ExePath, CacheTmpFolder(), this);
    window.exec();
}

// Returns the saved file of the active tab, or an empty string after telling the user why. A tag
// that is not a positive number yields empty with no message; "0" and non-numeric tags both fall
// here, since StrToIntDef turns them into 0.
std::string TMainForm::SavedTabFile(const std::string& generatingText) {
    const std::string tag = CurrentTabTag();
    if (StrToIntDef(tag, 0) <= 0)
        return {};
    const std::string state = core_->TabState(tag);
    // A report still being written (online or offline) is neither complete
    // nor saved.
    if (state == TabStateGenerating || state == TabStateOfflineGenerating) {
        ShowInfoBox(generatingText);
        return {};
    }
    // Any state other than saved gets one common message, whichever state it is.
    if (state != TabStateSaved) {
        ShowInfoBox("报告尚未保存，请先进行保存！");
        return {};
    }
    return TabFileList.Values(tag);
}

std::string TMainForm::TabFile(const std::string& tag) const {
    return TabFileList.Values(tag);
}

void TMainForm::SetTabFile(const std::string& tag, const std::string& file) {
    TabFileList.SetValue(tag, file);
}

int TMainForm::CurrentKindTab() const {
    // Gives -1 while there is no Launcher.
    return Launcher ? Launcher->CurrentKindTab() : -1;
}

std::string TMainForm::CurrentTabCaption() const {
    return FromQString(PgCtrMain->tabText(PgCtrMain->currentIndex()));
}

void TMainForm::Excel2Click() {
    // The caller's message is used only while the report is being generated. An unsaved tab gets
    // the common message instead.
    const std::string file = SavedTabFile("报告正在生成，无法导出数据！");
    if (!file.empty())
        ExportReportToExcel(file, CacheTmpFolder());
}

} // namespace korim
