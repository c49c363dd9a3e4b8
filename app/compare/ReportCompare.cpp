/*
 * Builds and drives the comparison dialog: a ticked list of report files beside a browser, with
 * toolbar buttons and menu actions all calling the N*Click handlers. A run takes the ticked files
 * in list order and reads them into run_. It then writes the page into the program folder's
 * projtemp, disables the window and arms PageTimer; when the timer fires, ShowPage opens the page
 * and ends the busy state. Saving (N12Click) and the spreadsheet export (N23Click) later use run_.
 * reportFiles_ is kept parallel to the list rows, so every add and remove touches both.
 */
#include "app/compare/ReportCompare.h"

#include "app/compare/ExcelExport.h"
#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "client/ReportFigures.h"
#include "client/SavedReports.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/NamedWidgets.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korim {
namespace {

// A run that ends without a page must not leave "开始比较报告..." standing as
// if it still went on.
constexpr const char* NoPageStatus = "比较报告未完成，没有生成比较结果！";

} // namespace

TfrmCompareNew::TfrmCompareNew(const std::string& exePath, const std::string& exportFolder,
                               QWidget* parent)
    : QDialog(parent), exePath_(exePath), exportFolder_(exportFolder) {
    setObjectName(QStringLiteral("frmCompareNew"));
    setWindowTitle(ToQString("报告比较"));
    resize(740, 473);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    // Makes a named tool button on the bar and routes its click, wrapped by SafeSlot under the
    // button's name, to the given member handler; the button is returned so it can be kept in its
    // field.
    const auto button = [&](const char* name, const char* caption, void (TfrmCompareNew::*fn)()) {
        QToolButton* b = NamedToolButton(name, caption, bar);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, SafeSlot(name, [this, fn] { (this->*fn)(); }));
        return b;
    };
    OpenBtn = button("OpenBtn", "打开", &TfrmCompareNew::N4Click);
    SaveBtn = button("SaveBtn", "保存", &TfrmCompareNew::N12Click);
    CompareBtn = button("CompareBtn", "比较", &TfrmCompareNew::N11Click);
    ExportBtn = button("ExportBtn", "导出", &TfrmCompareNew::N23Click);
    layout->addWidget(bar);

    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(new QLabel(ToQString("报告文件"), left));
    CompareChkLst = new QListWidget(left);
    CompareChkLst->setObjectName(QStringLiteral("CompareChkLst"));
    // Highlighting is separate from the tick marks: ticks choose what a run compares, while the
    // highlighted rows are what N5Click removes.
    CompareChkLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(CompareChkLst);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    cInfoPanel = new QLabel(ToQString("报告比较结果"), right);
    rightLayout->addWidget(cInfoPanel);
    WbMain = new WebBrowser(right);
    rightLayout->addWidget(WbMain, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({192, 548}); // a quarter for the list
    // Only the browser side gets a stretch factor, so when the window grows the extra width goes
    // to the page rather than the list.
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(4, 0, 4, 0);
    RzStatusPane = new QLabel(this);
    RzStatusPane->setObjectName(QStringLiteral("RzStatusPane"));
    RzClockStatus = new QLabel(this);
    RzClockStatus->setObjectName(QStringLiteral("RzClockStatus"));
    RzClockStatus->setFixedWidth(250);
    RzClockStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(RzStatusPane, 1);
    status->addWidget(RzClockStatus);
    layout->addLayout(status);
    // BuildMenus needs CompareChkLst for its pop-up menu and the QVBoxLayout made above for the
    // menu bar, so it has to come after both.
    BuildMenus();
    ShowClock();
    auto* clock = new TTimer("RzClockStatus", 1000, this);
    clock->OnTimer = [this](TTimer&) { ShowClock(); };
    clock->SetEnabled(true);
    // PageTimer acts as a one-shot: its handler switches it off before showing the page, otherwise
    // the browser would reload the page every PagePauseMs.
    PageTimer = new TTimer("PageTimer", PagePauseMs, this);
    PageTimer->OnTimer = [this](TTimer& timer) {
        timer.SetEnabled(false);
        ShowPage();
    };
}

TfrmCompareNew::~TfrmCompareNew() {
    // A window destroyed while a page is pending would otherwise leave the application-wide wait
    // cursor set.
    EndBusy();
}

void TfrmCompareNew::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, e.g. restoring from minimised, so only a show
    // made by the program recentres the window over its owner.
    if (!event->spontaneous())
        PlaceAtOwnerCentre(this);
}

void TfrmCompareNew::BuildMenus() {
    struct Entry {
        const char* name;
        const char* caption;
        const char* menu;
        void (TfrmCompareNew::*fn)();
        QKeySequence::StandardKey key;
        bool inPopup; // also on the list's pop-up menu, as "popup" + name
    };
    using W = TfrmCompareNew;
    constexpr auto None = QKeySequence::UnknownKey;
    // Menus are made in table order and a new menu starts whenever the menu caption changes, so
    // all entries of one menu must stay adjacent; inPopup copies an entry onto the list's pop-up
    // menu in the same order.
    static const Entry entries[] = {
        {"N4", "打开...", "文件(&F)", &W::N4Click, None, false},
        {"N5", "移除", "文件(&F)", &W::N5Click, None, true},
        {"N12", "保存", "文件(&F)", &W::N12Click, QKeySequence::Save, false},
        {"X1", "退出(&X)", "文件(&F)", &W::X1Click, None, false},
        {"N11", "报告比较", "操作(&O)", &W::N11Click, None, true},
        {"N23", "导出Excel", "操作(&O)", &W::N23Click, None, false},
        {"N7", "全选", "操作(&O)", &W::N7Click, None, true},
        {"N8", "全不选", "操作(&O)", &W::N8Click, None, true},
        {"N9", "反选", "操作(&O)", &W::N9Click, None, true},
        {"N13", "在线帮助", "帮助(&H)", &W::N13Click, QKeySequence::HelpContents, false},
    };
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    // This cast relies on the constructor having made a QVBoxLayout as the dialog's layout.
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("ListPopupMenu"));
    const auto add = [this](QMenu* menu, const QString& name, const char* caption,
                            void (TfrmCompareNew::*fn)()) {
        QAction* action = menu->addAction(ToQString(caption));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                SafeSlot("frmCompareNew menu", [this, fn] { (this->*fn)(); }));
        return action;
    };
    // "打开" heads the pop-up menu as the entry of its own.
    add(listMenu_, QStringLiteral("popupN4"), "打开", &W::N4Click);
    QMenu* menu = nullptr;
    for (const Entry& entry : entries) {
        if (!menu || menu->title() != ToQString(entry.menu))
            menu = bar->addMenu(ToQString(entry.menu));
        // Each action takes the entry's name, and each pop-up copy takes it with a "popup" prefix;
        // this is how MenuItem finds them.
        QAction* action = add(menu, QLatin1String(entry.name), entry.caption, entry.fn);
        if (entry.key != None)
            action->setShortcut(entry.key);
        if (entry.inPopup)
            add(listMenu_, QStringLiteral("popup") + QLatin1String(entry.name), entry.caption,
                entry.fn);
    }
    CompareChkLst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CompareChkLst, &QListWidget::customContextMenuRequested, this,
            SafeSlot("CompareChkLst", [this](const QPoint& at) {
                // The list reports the request in viewport coordinates, so the point is mapped
                // from the viewport, not the list, to place the menu at the cursor.
                listMenu_->popup(CompareChkLst->viewport()->mapToGlobal(at));
            }));
}

QAction* TfrmCompareNew::MenuItem(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

void TfrmCompareNew::ShowClock() {
    RzClockStatus->setText(ToQString(DateTimeToStr(Now())));
}

void TfrmCompareNew::N13Click() {
    OpenWebAddress(SiteAddress("/bbs/showtopic-29.aspx"));
}

void TfrmCompareNew::X1Click() {
    close();
}

std::string TfrmCompareNew::ComparePageFile() const {
    // exePath_ is joined without a separator, so it must end with one: "/opt/k/" gives
    // "/opt/k/projtemp/TempCompareRpt.htm".
    return exePath_ + "projtemp/TempCompareRpt.htm";
}

void TfrmCompareNew::AddReportFile(const std::string& path, const std::string& caption) {
    // Duplicates are found by exact path text; adding a listed path again changes nothing, its
    // tick included.
    if (std::find(reportFiles_.begin(), reportFiles_.end(), path) != reportFiles_.end())
        return;
    auto* item = new QListWidgetItem(ToQString(caption.empty() ? ExtractFileName(path) : caption));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    CompareChkLst->addItem(item);
    // Pushing the path right after the item keeps reportFiles_[row] the file of list row row.
    reportFiles_.push_back(path);
}

void TfrmCompareNew::N4Click() {
    FilePrompt dialog;
    dialog.Save = false;
    dialog.Title = "选择报告比较文件";
    dialog.Filter =
        "创新报告文件[*.doc]|*.doc|创新报告文件[*.Html]|*.Html|创新报告文件[*.Htm]|*.Htm|"
        "所有文件[*.*]|*.*";
    for (const std::string& file : AskFileNames(dialog))
        if (!file.empty())
            AddReportFile(file);
}

void TfrmCompareNew::N5Click() {
    // Rows are walked from the last one down so that removing one never shifts a row still to be
    // checked; with rows 1 and 3 highlighted, row 3 goes first and row 1 keeps its index, in the
    // list and in reportFiles_ alike.
    for (int row = CompareChkLst->count() - 1; row >= 0; --row)
        if (CompareChkLst->item(row)->isSelected()) {
            delete CompareChkLst->takeItem(row);
            reportFiles_.erase(reportFiles_.begin() + row);
        }
}

void TfrmCompareNew::SetAllTicks(int mode) {
    for (int row = 0; row < CompareChkLst->count(); ++row) {
        QListWidgetItem* item = CompareChkLst->item(row);
        const bool ticked = item->checkState() == Qt::Checked;
        // Mode 2 flips each mark, 1 ticks every row and any other value unticks every row; marks
        // on, off become off, on under mode 2.
        const bool tick = mode == 2 ? !ticked : mode == 1;
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}
void TfrmCompareNew::N7Click() {
    SetAllTicks(1);
}
void TfrmCompareNew::N8Click() {
    SetAllTicks(0);
}
void TfrmCompareNew::N9Click() {
    SetAllTicks(2);
}

void TfrmCompareNew::N11Click() {
    if (CompareChkLst->count() == 0) {
        ShowInfoBox("没有选择比较报告文件！");
        return;
    }
    std::vector<std::string> files;
    // The files go in list order, looked up by row in the parallel reportFiles_.
    for (int row = 0; row < CompareChkLst->count(); ++row)
        if (CompareChkLst->item(row)->checkState() == Qt::Checked)
            files.push_back(reportFiles_[static_cast<size_t>(row)]);
    if (files.size() < 2) {
        ShowInfoBox("请至少勾选两个报告文件！");
        return;
    }
    RzStatusPane->setText(ToQString("开始比较报告..."));
    // run_ is replaced even when reading fails, so after a failed run N12Click refuses to save
    // until a run succeeds.
    run_ = ReadComparison(files);
    if (!run_.ok) {
        RzStatusPane->setText(ToQString(NoPageStatus));
        ShowInfoBox(run_.message);
        return;
    }
    // From here until ShowPage, or the write failure below, the window stays disabled with the
    // wait cursor.
    BeginBusy();
    ForceDirectories(exePath_ + "projtemp/");
    if (!WriteFileBytes(ComparePageFile(), BuildComparePage(run_.data))) {
        EndBusy();
        RzStatusPane->setText(ToQString(NoPageStatus));
        ShowInfoBox("无法写入文件：" + ComparePageFile());
        return;
    }
    // A run during the pause of the last one shows its own page once.
    PageTimer->SetEnabled(false);
    PageTimer->SetEnabled(true);
}

bool TfrmCompareNew::PagePending() const {
    // True from a successful write until the timer handler switches the timer off to show the
    // page.
    return PageTimer->Enabled();
}

void TfrmCompareNew::ShowPage() {
    WbMain->Navigate(ComparePageFile());
    EndBusy();
    RzStatusPane->setText(ToQString("比较报告结束！"));
}

void TfrmCompareNew::BeginBusy() {
    // busy_ pairs each override cursor with one restore: QApplication stacks override cursors, so
    // a second BeginBusy without this guard would leave the wait cursor after EndBusy.
    if (busy_)
        return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the dialog disables its child widgets too, so buttons, list and menus take no
    // input during the pause.
    setEnabled(false);
}

void TfrmCompareNew::EndBusy() {
    if (!busy_)
        return;
    busy_ = false;
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

void TfrmCompareNew::N12Click() {
    FilePrompt dialog;
    dialog.Save = true;
    dialog.Title = "保存报告比较结果";
    dialog.Filter = "报告比较结果 (*.htm)|*.htm";
    const auto chosen = AskFileName(dialog);
    if (!chosen || chosen->empty())
        return;
    std::string file = *chosen;
    // Only a name with no extension gets ".htm": "result" becomes "result.htm", while "result.txt"
    // is kept.
    if (ExtractFileExt(file).empty())
        file += ".htm";
    if (!MayOverwrite(file, "询问", "文件已存在，是否覆盖？"))
        return;
    // Only a page of a comparison run of this window is saved.
    const auto page = run_.ok ? ReadFileBytes(ComparePageFile()) : std::nullopt;
    if (!page) {
        ShowInfoBox("请先生成比较数据！");
        return;
    }
    if (!WriteFileBytes(file, *page)) {
        ShowInfoBox("无法写入文件：" + file);
        return;
    }
    ShowInfoBox("报告已保存至" + file);
}

void TfrmCompareNew::N23Click() {
    // The export shows its own messages, so its result is not used here.
    ExportComparisonToExcel(run_, exportFolder_);
}

} // namespace korim
