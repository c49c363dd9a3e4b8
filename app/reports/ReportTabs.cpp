// The report tabs: choosing and closing them, saving a finished report before
// its tab is reused or closed, and the process grid's previews.
#include "app/reports/PreviewWindows.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/QtText.h"
#include "reportengine/CreatRpt.h"
#include "reportmodel/ReportRun.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korim {

namespace {

// The organisation's Word subject table has a document of its own.
constexpr int OrgSubjectTableRow = 3;
constexpr const char* OrgSubjectTableFile =
    "完成机构相关科研产出总体分析_学科科研产出统计表内容下载.doc";

} // namespace

std::string ReportLauncher::TabTagAt(int index) const {
    const QWidget* tab = form_.PgCtrMain->widget(index);
    return tab ? IntToStr(tab->property("tag").toInt()) : std::string();
}

void ReportLauncher::ShowInTab(QWidget* tab, const std::string& file) {
    if (!tab->layout()) {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    tab->layout()->addWidget(form_.WbMain());
    form_.WbMain()->Navigate(file);
}

void ReportLauncher::PgCtrMainChange(int index) {
    QWidget* tab = form_.PgCtrMain->widget(index);
    if (!tab)
        return;
    const std::string tag = TabTagAt(index);
    const std::string state = core_->TabStateList.Values(tag);
    std::string file = form_.EmptyPage;
    if (!state.empty() && state != TabStateEmpty) {
        file = form_.TabFileList.Values(tag);
        if (!FileExists(file)) {
            ShowInfoBox("文件\"\r\n" + file + "\r\n\"找不到!\r\n请确认文件是否存在!");
            file = form_.EmptyPage;
        }
    }
    ShowInTab(tab, file);
    if (file == form_.EmptyPage)
        form_.ShowKindTipPage(CurrentKindTab());
}

int ReportLauncher::TabIndexOf(const std::string& tag) const {
    for (int index = 0; index < form_.PgCtrMain->count(); ++index)
        if (TabTagAt(index) == tag)
            return index;
    return -1;
}

bool ReportLauncher::OfferSave(std::function<void()> then) {
    ReportSaving& saver = *form_.Saver;
    // One save at a time, and the shared browser must keep the page an
    // archive is written from.
    if (saver.Saving()) {
        form_.ShowPopupMessage("正在保存报告,请稍等...");
        return false;
    }
    saver.RW_SaveBtnClick();
    if (saver.Saving()) {
        saver.WhenSaved(std::move(then));
        return false;
    }
    return true;
}

bool ReportLauncher::SaveBeforeReuse() {
    const std::string tag = form_.CurrentTabTag();
    if (core_->TabState(tag) != TabStateHtmlFinished && !form_.Saver->Saving())
        return true;
    const int kindTab = CurrentKindTab();
    // A declined or failed save keeps the report and starts nothing.
    return OfferSave([this, kindTab] { MakeReport(kindTab); }) &&
           core_->TabState(tag) == TabStateSaved;
}

void ReportLauncher::ACloseTabExecute() {
    PgCtrMainClose(form_.PgCtrMain->currentIndex());
}

void ReportLauncher::PgCtrMainClose(int index) {
    QWidget* tab = form_.PgCtrMain->widget(index);
    if (!tab)
        return;
    const std::string tag = TabTagAt(index);
    if (StrToIntDef(tag, 0) <= 0) {
        MessagePrompt box;
        box.Title = "选择窗口";
        box.Text = "请选择要关闭的窗口！";
        ShowMessage(box);
        return;
    }
    if (core_->TabState(tag) == TabStateHtmlFinished) {
        // The finished report is offered for saving first; the save works on
        // the tab shown.
        form_.PgCtrMain->setCurrentIndex(index);
        const bool saveEnded = OfferSave([this, tab] {
            const int at = form_.PgCtrMain->indexOf(tab);
            if (at >= 0)
                PgCtrMainClose(at);
        });
        if (!saveEnded)
            return;
    }
    if (core_->TabState(tag) == TabStateGenerating) {
        MessagePrompt question;
        question.Icon = PromptIcon::Question;
        question.Buttons = PromptButtons::OkCancel;
        question.Title = "询问";
        question.Text = "【" + FromQString(form_.PgCtrMain->tabText(index)) +
                        "】正在生成中，关闭窗口将停止生成，现在关闭？";
        if (ShowMessage(question) != PromptAnswer::Ok)
            return;
        // The run ends at its next step and writes nothing more into the tab
        // (its writes check the stop under the lock the close takes); its own
        // end gives the busy state back.
        core_->CloseTabRun(tag, TabStateWordFinished);
        core_->EndReportBusy(core_->RptKind);
    }
    if (form_.PgCtrMain->count() <= 2) {
        ShowInTab(tab, form_.EmptyPage);
        form_.PgCtrMain->setTabText(index, ToQString("报告" + IntToStr(form_.NextTabId)));
        core_->SetTabState(tag, TabStateEmpty);
        form_.TabFileList.SetValue(tag, form_.EmptyPage);
        return;
    }
    core_->SetTabState(tag, TabStateWordFinished);
    ShowInTab(form_.TabFixedMain, form_.EmptyPage);
    form_.PgCtrMain->removeTab(index);
    tab->deleteLater();
}

void ReportLauncher::AdvStringGrid1ClickCell(int row, int column) {
    const TProcessGrid& grid = core_->AdvStringGrid1;
    if (column != 2 || row < 1 || Trim(grid.Cell(2, row)) != Trim(GridPreviewLink))
        return;
    std::shared_ptr<ReportRun> run;
    for (const auto& [tag, thread] : runs_)
        if (thread && thread->Run()->Id() == grid.RunId())
            run = thread->Run();
    if (!run)
        return;
    std::string file = run->WinTmpPath + run->PreviewFileList.Get(row - 1);
    if (run->Format == FormatWord && run->Kind == ReportKind::Organisation &&
        row == OrgSubjectTableRow)
        file = run->WinTmpPath + OrgSubjectTableFile;
    if (!FileExists(file))
        return;
    if (run->Format == FormatWord) {
        // Word documents open in the desktop's program for them.
        if (!OpenDocument(file)) {
            MessagePrompt box;
            box.Text = "系统没有安装Word程序，请手动选择打开.";
            ShowMessage(box);
        }
        return;
    }
    // A section page shows in the HTML preview window, modally.
    OpenSectionPreview(file, &form_);
}

} // namespace korim
