#include "app/reports/ReportTabs.h"

#include "app/reports/PreviewWindows.h"
#include "app/reports/ReportSaving.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korim {

ReportTabs::ReportTabs(ReportTabsHost& form, QObject* parent)
    : QObject(parent), form_(form), core_(CurrentMainWindow()) {
    setObjectName(QStringLiteral("ReportTabs"));
    QTabWidget* tabs = form.ReportTabWidget();
    tabs->setTabsClosable(true);
    connect(tabs, &QTabWidget::currentChanged, this,
            SafeSlot("PgCtrMain", [this](int index) { PgCtrMainChange(index); }));
    // The current tab's close button is "关闭标签"; another tab's closes that tab.
    connect(tabs, &QTabWidget::tabCloseRequested, this,
            SafeSlot("PgCtrMain close", [this, tabs](int index) {
                if (index == tabs->currentIndex())
                    ACloseTabExecute();
                else
                    PgCtrMainClose(index);
            }));
    auto* newTab = new QToolButton(tabs);
    newTab->setObjectName(QStringLiteral("ANewtab"));
    newTab->setText(QStringLiteral("+"));
    newTab->setToolTip(ToQString("新建标签"));
    newTab->setAutoRaise(true);
    tabs->setCornerWidget(newTab, Qt::TopRightCorner);
    connect(newTab, &QToolButton::clicked, this, SafeSlot("ANewtab", [this] { NewTab(); }));
    // The fixed tab cannot be closed.
    tabs->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    tabs->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(form.ProcessGridView(), &QTableView::clicked, this,
            SafeSlot("AdvStringGrid1", [this](const QModelIndex& index) {
                // Row 0 of the grid is the table's header.
                AdvStringGrid1ClickCell(index.row() + 1, index.column());
            }));
}

void ReportTabs::NewTab() {
    ++nextTabId_;
    const std::string tag = IntToStr(nextTabId_);
    auto* tab = new QWidget;
    tab->setProperty("tag", nextTabId_);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    QTabWidget* tabs = form_.ReportTabWidget();
    tabs->addTab(tab, ToQString("报告" + tag));
    tabs->setCurrentWidget(tab);
    core_->TabStateList.Add(tag + "=" + TabStateEmpty);
    form_.SetTabFile(tag, form_.EmptyPageFile());
    layout->addWidget(form_.WbMain());
    form_.WbMain()->Navigate(form_.EmptyPageFile());
    form_.ShowKindTipPage(form_.CurrentKindTab());
}

void ReportTabs::ACloseTabExecute() {
    PgCtrMainClose(form_.ReportTabWidget()->currentIndex());
}

void ReportTabs::NameCurrentTab(const std::string& tag) {
    QTabWidget* tabs = form_.ReportTabWidget();
    tabs->setTabText(tabs->currentIndex(), ToQString("报告" + tag));
}

void ReportTabs::ReleaseTab(const std::string& tag) {
    if (StrToIntDef(tag, 0) <= 0)
        return;
    QTabWidget* tabs = form_.ReportTabWidget();
    for (int index = 0; index < tabs->count(); ++index) {
        if (TabTagAt(index) != tag)
            continue;
        QWidget* tab = tabs->widget(index);
        // The one report browser sits in the tab shown: it must not go with it.
        if (form_.WbMain()->parentWidget() == tab)
            ShowInTab(form_.FixedTab(), form_.EmptyPageFile());
        tabs->removeTab(index);
        tab->deleteLater();
        break;
    }
    // A run still going (stopped, past its grace) writes nothing more.
    core_->CloseTabRun(tag, "");
    runs_.erase(tag);
    if (const int at = core_->TabStateList.IndexOfName(tag); at >= 0)
        core_->TabStateList.Delete(at);
}

std::shared_ptr<TCreatRpt> ReportTabs::TabRun(const std::string& tabTag) const {
    const auto found = runs_.find(tabTag);
    return found == runs_.end() ? nullptr : found->second;
}

void ReportTabs::SetTabRun(const std::string& tabTag, std::shared_ptr<TCreatRpt> run) {
    runs_[tabTag] = std::move(run);
}

std::string ReportTabs::TabTagAt(int index) const {
    const QWidget* tab = form_.ReportTabWidget()->widget(index);
    return tab ? IntToStr(tab->property("tag").toInt()) : std::string();
}

void ReportTabs::ShowInTab(QWidget* tab, const std::string& file) {
    if (!tab->layout()) {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    tab->layout()->addWidget(form_.WbMain());
    form_.WbMain()->Navigate(file);
}

void ReportTabs::PgCtrMainChange(int index) {
    QWidget* tab = form_.ReportTabWidget()->widget(index);
    if (!tab)
        return;
    const std::string tag = TabTagAt(index);
    const std::string state = core_->TabStateList.Values(tag);
    std::string file = form_.EmptyPageFile();
    if (!state.empty() && state != TabStateEmpty) {
        file = form_.TabFile(tag);
        if (!FileExists(file)) {
            ShowInfoBox("文件\"\r\n" + file + "\r\n\"找不到!\r\n请确认文件是否存在!");
            file = form_.EmptyPageFile();
        }
    }
    ShowInTab(tab, file);
    if (file == form_.EmptyPageFile())
        form_.ShowKindTipPage(form_.CurrentKindTab());
}

bool ReportTabs::OfferSave(std::function<void()> then) {
    ReportSaving& saver = form_.ReportSaver();
    // One save at a time, and the shared browser must keep the page an
    // archive is written from.
    if (saver.Saving()) {
        form_.ShowPopupMessage("正在保存报告,请稍等...");
        return false;
    }
    // The current kind's hidden save button saves the tab.
    saver.ClickSaveButton(form_.CurrentKindTab());
    if (saver.Saving()) {
        saver.WhenSaved(std::move(then));
        return false;
    }
    return true;
}

bool ReportTabs::SaveBeforeReuse(std::function<void()> retry) {
    const std::string tag = form_.CurrentTabTag();
    if (core_->TabState(tag) != TabStateHtmlFinished && !form_.ReportSaver().Saving())
        return true;
    // A declined or failed save keeps the report and starts nothing.
    return OfferSave(std::move(retry)) && core_->TabState(tag) == TabStateSaved;
}

void ReportTabs::PgCtrMainClose(int index) {
    QWidget* tab = form_.ReportTabWidget()->widget(index);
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
        form_.ReportTabWidget()->setCurrentIndex(index);
        const bool saveEnded = OfferSave([this, tab] {
            const int at = form_.ReportTabWidget()->indexOf(tab);
            if (at >= 0)
                PgCtrMainClose(at);
        });
        if (!saveEnded)
            return;
    }
    // A report being written, online or offline, is stopped only when the
    // person agrees.
    if (core_->TabState(tag) == TabStateGenerating ||
        core_->TabState(tag) == TabStateOfflineGenerating) {
        MessagePrompt question;
        question.Icon = PromptIcon::Question;
        question.Buttons = PromptButtons::OkCancel;
        question.Title = "询问";
        question.Text = "【" + FromQString(form_.ReportTabWidget()->tabText(index)) +
                        "】正在生成中，关闭窗口将停止生成，现在关闭？";
        question.DefaultButton = PromptAnswer::Cancel;
        if (ShowMessage(question) != PromptAnswer::Ok)
            return;
        // The run ends at its next step and writes nothing more into the tab
        // (its writes check the stop under the lock the close takes); its own
        // end gives the busy state back.
        const std::shared_ptr<TCreatRpt> run = TabRun(tag);
        core_->CloseTabRun(tag, TabStateWordFinished);
        core_->EndReportBusy(run ? run->Request().Kind : core_->RptKind.load());
    }
    if (form_.ReportTabWidget()->count() <= 2) {
        ShowInTab(tab, form_.EmptyPageFile());
        form_.ReportTabWidget()->setTabText(index, ToQString("报告" + IntToStr(nextTabId_)));
        core_->SetTabState(tag, TabStateEmpty);
        form_.SetTabFile(tag, form_.EmptyPageFile());
        return;
    }
    core_->SetTabState(tag, TabStateWordFinished);
    ShowInTab(form_.FixedTab(), form_.EmptyPageFile());
    form_.ReportTabWidget()->removeTab(index);
    tab->deleteLater();
}

std::string ReportTabs::PreviewDocument(int row) const {
    const TProcessGrid& grid = core_->AdvStringGrid1;
    for (const auto& [tag, thread] : runs_) {
        if (!thread || thread->Run()->Id() != grid.RunId())
            continue;
        const ReportRun& run = *thread->Run();
        if (row < 1 || row > run.PreviewFileList.Count())
            return {};
        return run.WinTmpPath + run.PreviewFileList.Get(row - 1);
    }
    return {};
}

void ReportTabs::AdvStringGrid1ClickCell(int row, int column) {
    const TProcessGrid& grid = core_->AdvStringGrid1;
    if (column != 2 || row < 1 || Trim(grid.Cell(2, row)) != Trim(GridPreviewLink))
        return;
    const std::string file = PreviewDocument(row);
    if (file.empty())
        return;
    // The row's line names its document once the writer has written it; until
    // then it holds the section's table line, no file.
    if (!FileExists(file)) {
        ShowInfoBox("没有找到“" + Trim(grid.Cell(0, row)) + "”的预览文档。");
        return;
    }
    if (LowerCase(ExtractFileExt(file)) == ".doc") {
        // Word documents open in the desktop's program for them; without
        // one, the user learns where the section document lies.
        OpenKeptDocumentOrTell(file);
        return;
    }
    // A section page shows in the HTML preview window, modally.
    OpenSectionPreview(file, form_.DialogOwner());
}

} // namespace korim
