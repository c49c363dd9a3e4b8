/*
 * Keeps a floating panel over the report tabs that lists saved reports chosen for comparison, each
 * with a tick. files_ and ticks_ run parallel to the list's rows and hold each row's file and its
 * accepted tick. N10Click checks the current tab's saved report before AddEntry appends a row.
 * MayChangeCompareTick caps the ticks at CompareTickLimit, both when a row is added and when the
 * user ticks one. Ticks made by the code itself happen under a signal blocker, so they never reach
 * CompareChkLstChanging. DoCompareBtnClick hands the ticked files to a comparison window that runs
 * and then shows modally.
 */
#include "app/compare/CompareList.h"

#include "app/compare/ReportCompare.h"
#include "client/ReportFigures.h"
#include "common/pages/MhtReader.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/NamedWidgets.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korim {
namespace {

constexpr int PanelWidth = 220;
constexpr int EntryHeight = 23;
constexpr int PanelFrameHeight = 60;

std::string LimitText() {
    return "最多可选择对比项已到达上限：" + IntToStr(CompareTickLimit);
}

// The report kind digit that leads a report's abstract block ("" without one).
std::string KindDigit(const std::string& page) {
    // Takes the abstract's first character. A page without an abstract gives "", so two such pages
    // count as the same kind.
    return ReportAbstract(page).substr(0, 1);
}

} // namespace

// Unticking is always allowed. A tick is allowed only while fewer than CompareTickLimit rows are
// ticked: with a limit of 5, a fifth tick is allowed when four rows are ticked, and a sixth is
// refused.
bool MayChangeCompareTick(int ticked, bool tickOn) {
    return !tickOn || ticked < CompareTickLimit;
}

CompareListPanel::CompareListPanel(CompareListHost& form, QWidget* reportTabs)
    : QFrame(reportTabs), form_(form) {
    setObjectName(QStringLiteral("CompareRzPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeCompareBtn = NamedToolButton("closeCompareBtn", "×", this);
    closeCompareBtn->setToolTip(ToQString("关闭"));
    closeCompareBtn->setAutoRaise(true);
    top->addWidget(closeCompareBtn);
    layout->addLayout(top);
    CompareChkLst = new QListWidget(this);
    CompareChkLst->setObjectName(QStringLiteral("CompareChkLst"));
    CompareChkLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(CompareChkLst, 1);
    auto* buttons = new QHBoxLayout;
    DoCompareBtn = NamedToolButton("DoCompareBtn", "对比", this);
    clearCompareLstBtn = NamedToolButton("clearCompareLstBtn", "清除", this);
    buttons->addWidget(DoCompareBtn);
    buttons->addWidget(clearCompareLstBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(closeCompareBtn, &QToolButton::clicked, this,
            SafeSlot("closeCompareBtn", [this] { closeCompareBtnClick(); }));
    connect(DoCompareBtn, &QToolButton::clicked, this,
            SafeSlot("DoCompareBtn", [this] { DoCompareBtnClick(); }));
    connect(clearCompareLstBtn, &QToolButton::clicked, this,
            SafeSlot("clearCompareLstBtn", [this] { clearCompareLstBtnClick(); }));
    connect(
        CompareChkLst, &QListWidget::itemChanged, this,
        SafeSlot("CompareChkLst", [this](QListWidgetItem* item) { CompareChkLstChanging(item); }));
    resize(PanelWidth, PanelFrameHeight);
    // The panel starts hidden at its empty-list size. PlaceComparePanel is what shows it.
    hide();
}

int CompareListPanel::TickedCount() const {
    // Counts ticks_, not the list's check states, so a tick that was refused and reset never
    // counts.
    return static_cast<int>(std::count(ticks_.begin(), ticks_.end(), true));
}

// Height is a fixed frame plus one entry height per row: three rows give 23*3+60 = 129 pixels, at
// a fixed width of 220.
void CompareListPanel::FitHeight() {
    resize(PanelWidth, EntryHeight * CompareChkLst->count() + PanelFrameHeight);
}

void CompareListPanel::PlaceComparePanel() {
    const WebBrowser* browser = form_.WbMain();
    QWidget* area = parentWidget();
    const QPoint origin = browser->mapTo(area, QPoint(0, 0));
    // Puts the panel's right edge 18 pixels inside the browser's right edge and 6 pixels below its
    // top, in the parent's coordinates, then shows it above its siblings.
    move(origin.x() + browser->width() - width() - 18, origin.y() + 6);
    show();
    raise();
}

void CompareListPanel::N10Click() {
    const std::string file = form_.SavedTabFile("报告正在生成，无法加入对比！");
    if (file.empty())
        return;
    // Sizing and showing come before the checks, so a refused addition still leaves the list in
    // view.
    FitHeight();
    PlaceComparePanel();
    if (!files_.empty()) {
        if (std::find(files_.begin(), files_.end(), file) != files_.end()) {
            ShowInfoBox("当前报告已加入对比列表！");
            return;
        }
        // Only the first row's file is looked for on disk and compared by kind, so every added
        // report must match the first one.
        if (!FileExists(files_.front())) {
            ShowInfoBox("没找到已选择对比报告的文件，请重新选择！");
            return;
        }
        const auto first = ReadSavedPage(files_.front());
        const auto added = ReadSavedPage(file);
        if (!first || !added) {
            // Names whichever file could not be read; when both fail, it names the first row's
            // file.
            ShowInfoBox("无法读取文件：" + (first ? file : files_.front()));
            return;
        }
        if (KindDigit(*first) != KindDigit(*added)) {
            ShowInfoBox("请选择相同类型的报告进行比较!");
            return;
        }
    }
    AddEntry(form_.CurrentTabCaption(), file);
}

void CompareListPanel::AddEntry(const std::string& caption, const std::string& file) {
    // The limit holds for added entries too: past it they come unticked.
    const bool tick = MayChangeCompareTick(TickedCount(), true);
    {
        // The blocker keeps this row's check state from reaching CompareChkLstChanging. The tick
        // goes into ticks_ directly below, at the same index as its file.
        const QSignalBlocker quiet(CompareChkLst);
        auto* item = new QListWidgetItem(ToQString(caption));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
        CompareChkLst->addItem(item);
    }
    files_.push_back(file);
    ticks_.push_back(tick);
    FitHeight();
    PlaceComparePanel();
    if (!tick)
        ShowInfoBox(LimitText());
}

void CompareListPanel::CompareChkLstChanging(QListWidgetItem* item) {
    // Rows that have no ticks_ entry are ignored. itemChanged also fires for text changes, which
    // leave the tick as it was and so return at the next check.
    const int row = CompareChkLst->row(item);
    if (row < 0 || static_cast<size_t>(row) >= ticks_.size())
        return;
    const bool tickOn = item->checkState() == Qt::Checked;
    if (tickOn == ticks_[static_cast<size_t>(row)])
        return;
    FitHeight();
    // A refused tick is reset to unchecked under a blocker, so the reset does not come back into
    // this handler, and ticks_ keeps false for the row.
    if (!MayChangeCompareTick(TickedCount(), tickOn)) {
        const QSignalBlocker quiet(CompareChkLst);
        item->setCheckState(Qt::Unchecked);
        ShowInfoBox(LimitText());
        return;
    }
    ticks_[static_cast<size_t>(row)] = tickOn;
    if (isHidden())
        PlaceComparePanel();
}

void CompareListPanel::DoCompareBtnClick() {
    // Only ticked rows go in, each with its caption. AddReportFile skips a file already listed, so
    // the count below is of distinct files.
    TfrmCompareNew window(form_.ProgramFolder(), CacheTmpFolder(), form_.DialogOwner());
    for (int row = 0; row < CompareChkLst->count(); ++row)
        if (ticks_[static_cast<size_t>(row)])
            window.AddReportFile(files_[static_cast<size_t>(row)],
                                 FromQString(CompareChkLst->item(row)->text()));
    if (window.ReportFiles().size() < 2) {
        ShowInfoBox("请选择两个或两个以上的报告进行对比!");
        return;
    }
    // The comparison runs before the window opens, so the window shows its result at once.
    window.N11Click();
    window.exec();
}

void CompareListPanel::clearCompareLstBtnClick() {
    {
        const QSignalBlocker quiet(CompareChkLst);
        // Both parallel vectors are emptied together with the list so they stay aligned with its
        // rows. The panel shrinks to its empty height but stays shown.
        CompareChkLst->clear();
    }
    files_.clear();
    ticks_.clear();
    FitHeight();
}

void CompareListPanel::closeCompareBtnClick() {
    // Closing only hides the panel. Its entries stay and reappear when a report is next added.
    hide();
}

} // namespace korim
