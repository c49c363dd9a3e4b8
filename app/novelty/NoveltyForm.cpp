/*
 * Builds the novelty search page. A fixed-width form sits on the left; on the right, a stack shows
 * a hint until a report run starts and the report browser from then on. The two scope pickers and
 * the automatic key word panel are kept out of the layouts and float over the page; PlaceUnder
 * puts them under their edits when their buttons are pressed. CX_MakeBtnClick gathers the form,
 * lets CheckNoveltyForm refuse it, and then runs a TCreatRPtKjcx thread whose callbacks touch the
 * page only while the alive_ token lives. RunEnded records the outcome, and CX_SaveBtnClick copies
 * the written report file to a place the user chooses.
 */
#include "app/novelty/NoveltyForm.h"

#include "client/NoveltyFormChecks.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"
#include "reportengine/novelty/NoveltyHtmlReport.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace korim {

namespace {

// ReportFile() joins this name to ReportFolder, and the save copies from that path.
constexpr const char* ReportFileName = "TempRptKjcx.htm";
constexpr const char* SaveName = "查新报告";
constexpr const char* SaveFilter = "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht";
constexpr const char* RunFailed = "生成报告过程出错！";
constexpr const char* HintText =
    "提示：输入查新项目名称和查新要点后，点击检索策略输入框右侧按钮可以查看辅助检索词；\n"
    "点击检索范围右侧按钮可以选择需要检索的数据库。";
// Height in pixels of the key word panel placed under the strategy edit.
constexpr int StrategyPanelHeight = 110;

QLabel* Caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQString(text), parent);
    // Plain text format keeps the label from reading its text, the long hint included, as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The items come from NoveltyYearItems for the current year, and selected is an index into them.
QComboBox* YearList(const char* name, int selected, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const std::string& year : NoveltyYearItems(Now().Year))
        box->addItem(ToQString(year));
    box->setCurrentIndex(selected);
    return box;
}

} // namespace

// The key word panel is built after the layout and stays outside it. The controls are connected
// last because ConnectControls reaches the edits and lists that the build steps create.
NoveltyFormPage::NoveltyFormPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet5"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(8);
    layout->addWidget(BuildForm());
    layout->addWidget(BuildReportPanel(), 1);
    BuildAutoKeyPanel();
    ConnectControls();
}

QWidget* NoveltyFormPage::BuildForm() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("CXLRzPanel"));
    form->setFixedWidth(430);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    CX_CNTM_BtnEdt = ButtonEdit("CX_CNTM_BtnEdt", KjcxTitleCNTag, false, form);
    CX_ENTM_BtnEdt = ButtonEdit("CX_ENTM_BtnEdt", KjcxTitleENTag, false, form);
    CX_KeyPoint_Memo = new QPlainTextEdit(form);
    CX_KeyPoint_Memo->setObjectName(QStringLiteral("CX_KeyPoint_Memo"));
    CX_KeyPoint_Memo->setPlaceholderText(ToQString(InputPrompt(KjcxKeyPointsTag)));
    CX_KeyPoint_Memo->setProperty("Tag", KjcxKeyPointsTag);
    CX_KeyPoint_Memo->setFixedHeight(90);
    CX_SCH_BtnEdt = ButtonEdit("CX_SCH_BtnEdt", KjcxStrategyTag, true, form);
    CX_Syear_CBx = YearList("CX_Syear_CBx", KjcxStartYearIndex, form);
    CX_Eyear_CBx = YearList("CX_Eyear_CBx", KjcxEndYearIndex, form);
    databases_ = MakePicker("CX_DBScope_BtnEdt", "cxDBRzChkLst", NoveltyDatabaseItems(), form);
    fields_ = MakePicker("CX_FldScope_BtnEdt", "cxFldRzChkLst", NoveltyFieldItems(), form);
    CX_DBScope_BtnEdt = databases_.Edit;
    cxDBRzChkLst = databases_.List;
    CX_FldScope_BtnEdt = fields_.Edit;
    cxFldRzChkLst = fields_.List;
    CX_MakeBtn = new QPushButton(ToQString("生成报告"), form);
    CX_MakeBtn->setObjectName(QStringLiteral("CX_MakeBtn"));
    CX_SaveBtn = new QPushButton(ToQString("保存报告"), form);
    CX_SaveBtn->setObjectName(QStringLiteral("CX_SaveBtn"));

    auto* years = new QHBoxLayout;
    years->addWidget(CX_Syear_CBx, 1);
    years->addWidget(Caption("至", form));
    years->addWidget(CX_Eyear_CBx, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CX_MakeBtn);
    buttons->addWidget(CX_SaveBtn);
    int row = 0;
    // Each call puts a right- and top-aligned label in column 0. Column 1 gets the field, or the
    // layout when field is null. The call then moves to the next row.
    auto addRow = [&](const char* label, QWidget* field, QLayout* fields = nullptr) {
        grid->addWidget(Caption(label, form), row, 0, Qt::AlignRight | Qt::AlignTop);
        if (field)
            grid->addWidget(field, row, 1);
        else
            grid->addLayout(fields, row, 1);
        ++row;
    };
    addRow("中文名称：", CX_CNTM_BtnEdt);
    addRow("英文名称：", CX_ENTM_BtnEdt);
    addRow("查新要点：", CX_KeyPoint_Memo);
    addRow("检索策略：", CX_SCH_BtnEdt);
    addRow("检索年限：", nullptr, years);
    addRow("检索范围：", CX_DBScope_BtnEdt);
    addRow("检索字段：", CX_FldScope_BtnEdt);
    // The buttons take column 1 of their own row, with no label. The stretch on the row after them
    // keeps every row pushed to the top.
    grid->addLayout(buttons, row++, 1);
    grid->setRowStretch(row, 1);
    return form;
}

// Right: the hint until a report is shown, then the report.
QWidget* NoveltyFormPage::BuildReportPanel() {
    CXRRzPanel = new QFrame(this);
    CXRRzPanel->setObjectName(QStringLiteral("CXRRzPanel"));
    // Page 0 is the hint and page 1 the browser. CX_MakeBtnClick switches to the browser when a
    // run starts, and nothing here switches back.
    rightStack_ = new QStackedLayout(CXRRzPanel);
    auto* hintPage = new QWidget(CXRRzPanel);
    auto* hintLayout = new QVBoxLayout(hintPage);
    hintLayout->setContentsMargins(8, 80, 8, 8);
    CXHintRzPanel = Caption(HintText, hintPage);
    CXHintRzPanel->setObjectName(QStringLiteral("CXHintRzPanel"));
    CXHintRzPanel->setWordWrap(true);
    CXHintRzPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintLayout->addWidget(CXHintRzPanel, 1);
    WebKjcx = new WebBrowser(CXRRzPanel);
    WebKjcx->setObjectName(QStringLiteral("WebKjcx"));
    rightStack_->addWidget(hintPage);
    rightStack_->addWidget(WebKjcx);
    return CXRRzPanel;
}

// The automatic key words, shown over the form on demand.
void NoveltyFormPage::BuildAutoKeyPanel() {
    // The panel is parented to the page but sits in no layout, so it stays hidden until PlaceUnder
    // puts it under the strategy edit.
    CXAutoKeyRzPanel = new QFrame(this);
    CXAutoKeyRzPanel->setObjectName(QStringLiteral("CXAutoKeyRzPanel"));
    CXAutoKeyRzPanel->setFrameShape(QFrame::StyledPanel);
    CXAutoKeyRzPanel->setAutoFillBackground(true);
    auto* autoKey = new QVBoxLayout(CXAutoKeyRzPanel);
    autoKey->setContentsMargins(2, 2, 2, 2);
    CX_AutoKeyMemo = new QPlainTextEdit(CXAutoKeyRzPanel);
    CX_AutoKeyMemo->setObjectName(QStringLiteral("CX_AutoKeyMemo"));
    CX_AutoKeyMemo->setProperty("Tag", KjcxAutoKeyTag);
    CX_AutoKeyMemo->setPlaceholderText(ToQString(InputPrompt(KjcxAutoKeyTag)));
    autoKey->addWidget(CX_AutoKeyMemo);
    CXAutoKeyRzPanel->hide();
}

void NoveltyFormPage::ConnectControls() {
    // actions().value(0) is the arrow action that ButtonEdit adds. Only the three edits made with
    // a button are connected this way.
    connect(CX_SCH_BtnEdt->actions().value(0), &QAction::triggered, this,
            SafeSlot("CX_SCH_BtnEdt", [this] { CX_SCH_BtnEdtButtonClick(); }));
    connect(CX_DBScope_BtnEdt->actions().value(0), &QAction::triggered, this,
            SafeSlot("CX_DBScope_BtnEdt", [this] { CX_DBScope_BtnEdtButtonClick(); }));
    connect(CX_FldScope_BtnEdt->actions().value(0), &QAction::triggered, this,
            SafeSlot("CX_FldScope_BtnEdt", [this] { CX_FldScope_BtnEdtButtonClick(); }));
    // A tick change in a list updates its edit only while the list is open; see PickerChanged.
    connect(cxDBRzChkLst, &QListWidget::itemChanged, this,
            SafeSlot("cxDBRzChkLst", [this] { PickerChanged(databases_); }));
    connect(cxFldRzChkLst, &QListWidget::itemChanged, this,
            SafeSlot("cxFldRzChkLst", [this] { PickerChanged(fields_); }));
    connect(CX_MakeBtn, &QPushButton::clicked, this,
            SafeSlot("CX_MakeBtn", [this] { CX_MakeBtnClick(); }));
    connect(CX_SaveBtn, &QPushButton::clicked, this,
            SafeSlot("CX_SaveBtn", [this] { CX_SaveBtnClick(); }));
}

NoveltyFormPage::~NoveltyFormPage() {
    // A run still going stops at its next step and shows nothing more here.
    alive_.reset();
    if (report_)
        report_->RequestStop();
    report_.reset();
}

std::string NoveltyFormPage::ReportFile() const {
    return ReportFolder + ReportFileName;
}

QLineEdit* NoveltyFormPage::ButtonEdit(const char* name, int tag, bool withButton,
                                       QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // A tag of 0, as the scope pickers pass, sets no tag, prompt or tooltip.
    if (tag > 0) {
        edit->setProperty("Tag", tag);
        // The prompt is drawn grey while the field is empty and is never its text.
        edit->setPlaceholderText(ToQString(InputPrompt(tag)));
        edit->setToolTip(ToQString(InputPrompt(tag)));
    }
    if (withButton) {
        // The action is named after the edit plus "Button", as "CX_SCH_BtnEdtButton".
        QAction* button = edit->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                          QLineEdit::TrailingPosition);
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
    }
    return edit;
}

ScopePicker NoveltyFormPage::MakePicker(const char* editName, const char* listName,
                                        std::vector<std::string> captions, QWidget* parent) {
    ScopePicker picker;
    picker.Edit = ButtonEdit(editName, 0, true, parent);
    picker.Edit->setReadOnly(true);
    // The list drops down over the page, so the page is its parent.
    picker.List = new QListWidget(this);
    picker.List->setObjectName(QLatin1String(listName));
    // Every entry starts ticked, so the edit first shows all captions joined by TickedItemsText.
    // The list is filled from captions before they are moved into the picker.
    for (const std::string& caption : captions) {
        auto* item = new QListWidgetItem(ToQString(caption), picker.List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    picker.List->hide();
    picker.Captions = std::move(captions);
    picker.Edit->setText(ToQString(TickedItemsText(picker.Captions, Ticks(picker))));
    return picker;
}

// One entry per list row, true where the row is ticked. The order is the list's, so index i
// matches Captions[i].
std::vector<bool> NoveltyFormPage::Ticks(const ScopePicker& picker) {
    std::vector<bool> ticks;
    for (int i = 0; i < picker.List->count(); ++i)
        ticks.push_back(picker.List->item(i)->checkState() == Qt::Checked);
    return ticks;
}

void NoveltyFormPage::PlaceUnder(QWidget* popup, QWidget* edit, int height) {
    // This is the edit's bottom-left corner in page coordinates. The popup takes the edit's width
    // and is raised above the page's other children.
    const QPoint below = edit->mapTo(this, QPoint(0, edit->height()));
    popup->setGeometry(below.x(), below.y(), edit->width(), height);
    popup->raise();
    popup->show();
}

void NoveltyFormPage::OpenPicker(ScopePicker& picker) {
    if (picker.List->isVisible())
        return;
    std::vector<bool> ticks = Ticks(picker);
    // Captions named in the edit's text get ticked. A row not named keeps its current tick,
    // because only true entries are written back. Ticks set while the list is still hidden do not
    // rewrite the edit, since PickerChanged acts only on a visible list.
    TickNamedItems(FromQString(picker.Edit->text()), picker.Captions, ticks);
    for (int i = 0; i < picker.List->count(); ++i)
        if (ticks[static_cast<size_t>(i)])
            picker.List->item(i)->setCheckState(Qt::Checked);
    const int rows = picker.List->count();
    // One row height per item, at least 16 pixels, plus both frames and 2 pixels. For example, 10
    // rows of 18 pixels with a 1-pixel frame give 10 * 18 + 2 + 2 = 184.
    const int height =
        rows * std::max(picker.List->sizeHintForRow(0), 16) + 2 * picker.List->frameWidth() + 2;
    PlaceUnder(picker.List, picker.Edit, height);
}

void NoveltyFormPage::TogglePicker(ScopePicker& picker) {
    if (!picker.List->isVisible()) {
        OpenPicker(picker);
        return;
    }
    // Closing writes the ticks back to the edit, so the edit holds what the list showed when it
    // was shut.
    picker.Edit->setText(ToQString(TickedItemsText(picker.Captions, Ticks(picker))));
    picker.List->hide();
}

void NoveltyFormPage::PickerChanged(ScopePicker& picker) {
    if (picker.List->isVisible())
        picker.Edit->setText(ToQString(TickedItemsText(picker.Captions, Ticks(picker))));
}

void NoveltyFormPage::CX_DBScope_BtnEdtButtonClick() {
    TogglePicker(databases_);
}

void NoveltyFormPage::CX_FldScope_BtnEdtButtonClick() {
    TogglePicker(fields_);
}

void NoveltyFormPage::CX_SCH_BtnEdtButtonClick() {
    // A second press while the panel shows only hides it.
    if (CXAutoKeyRzPanel->isVisible()) {
        CXAutoKeyRzPanel->hide();
        return;
    }
    // Empty, the memo shows its prompt: what to enter there.
    CX_AutoKeyMemo->clear();
    PlaceUnder(CXAutoKeyRzPanel, CX_SCH_BtnEdt, StrategyPanelHeight);
}

void NoveltyFormPage::EnableMakeButton(bool on) {
    // While this page's own run goes on, the button stays off whatever the window asks.
    CX_MakeBtn->setEnabled(on && !running_);
}

void NoveltyFormPage::CX_MakeBtnClick() {
    if (running_)
        return;
    NoveltyFormState state;
    state.TitleCN = FromQString(CX_CNTM_BtnEdt->text());
    state.TitleEN = FromQString(CX_ENTM_BtnEdt->text());
    state.KeyPoints = FromQString(CX_KeyPoint_Memo->toPlainText());
    state.Strategy = FromQString(CX_SCH_BtnEdt->text());
    state.StartYear = FromQString(CX_Syear_CBx->currentText());
    state.EndYear = FromQString(CX_Eyear_CBx->currentText());
    state.DatabaseTicks = Ticks(databases_);
    state.FieldTicks = Ticks(fields_);
    const NoveltyHtmlInputs inputs = GatherNoveltyForm(state);
    // A refusal with a message names what to fix. The text fields get focus; for the two picker
    // targets, the list opens instead.
    if (const NoveltyFormRefusal refusal = CheckNoveltyForm(inputs); !refusal.Message.empty()) {
        ShowInfoBox(refusal.Message);
        switch (refusal.Target) {
        case NoveltyFormTarget::TitleCN:
            CX_CNTM_BtnEdt->setFocus();
            break;
        case NoveltyFormTarget::KeyPoints:
            CX_KeyPoint_Memo->setFocus();
            break;
        case NoveltyFormTarget::Strategy:
            CX_SCH_BtnEdt->setFocus();
            break;
        case NoveltyFormTarget::FieldPicker:
            OpenPicker(fields_);
            break;
        case NoveltyFormTarget::DatabasePicker:
            OpenPicker(databases_);
            break;
        case NoveltyFormTarget::None:
            break;
        }
        return;
    }

    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    // The window is marked busy with BusyNovelty before the run. The catch block below ends the
    // busy state itself when the run cannot start.
    window->BeginReportBusy(BusyNovelty);
    if (ShowInfoPane)
        ShowInfoPane();
    running_ = true;
    // Clearing reportWritten_ makes Save refuse until this run ends with its report written.
    reportWritten_ = false;
    CX_MakeBtn->setEnabled(false);
    rightStack_->setCurrentWidget(WebKjcx);
    // A weak copy of alive_ goes into both callbacks. Its lock() fails once the destructor has
    // reset alive_, so a late callback does nothing to this page.
    const std::weak_ptr<int> alive = alive_;
    try {
        // The thread is created suspended so that OnTerminate and report_ are in place before
        // Start. Without this, a run that ended at once would find no handler.
        auto report = TThread::CreateSuspended<TCreatRPtKjcx>(
            window, inputs, ReportFolder, [this, alive](const std::string& file) {
                RunGuarded("WebKjcx", [&] {
                    if (alive.lock())
                        WebKjcx->Navigate(file);
                });
            });
        report->OnTerminate = [this, alive](TThread& sender) {
            RunGuarded("TCreatRPtKjcx", [&] {
                if (alive.lock())
                    RunEnded(static_cast<TCreatRPtKjcx&>(sender).Succeeded());
            });
        };
        report_ = report;
        report->Start();
    } catch (const std::exception& error) {
        report_.reset();
        window->AddInfoLine(window->InfoMemo, error.what());
        ReportFailure(RunFailed);
        window->AddInfoLine(window->InfoMemo, RunFailed);
        window->EndReportBusy(BusyNovelty);
        RunEnded(false);
    }
}

void NoveltyFormPage::RunEnded(bool written) {
    running_ = false;
    reportWritten_ = written;
    // The button comes back only when the window has no report busy, so a report of another kind
    // still running keeps it off.
    CX_MakeBtn->setEnabled(!CurrentMainWindow()->IsReportBusy());
    if (OnRunEnded)
        OnRunEnded(written);
}

void NoveltyFormPage::CX_SaveBtnClick() {
    // Only a finished report is saved: before it, the file holds nothing or
    // the head of a report still being made.
    if (running_) {
        ShowInfoBox("查新报告正在生成，请在生成完毕后保存。");
        return;
    }
    if (!reportWritten_) {
        ShowInfoBox("还没有可保存的查新报告，请先生成报告。");
        return;
    }
    const std::optional<std::string> chosen =
        AskFileName({true, "", *SaveFolder, SaveName, SaveFilter});
    // A cancelled dialog or an empty name saves nothing.
    if (!chosen || chosen->empty())
        return;
    // The chosen name is passed through ChangeFileExt with ".htm" whichever filter was picked, and
    // that name is also the one checked for overwriting.
    const std::string file = ChangeFileExt(*chosen, ".htm");
    if (!MayOverwrite(file, "询问", "文件已存在，是否覆盖！"))
        return;
    // A failed copy is reported and shown with its error text, and the save folder is then left
    // unchanged.
    if (const SaveOutcome copied = CopyReportFile(ReportFile(), file); !copied.ok) {
        ReportFailure(copied.error);
        ShowMessage({PromptIcon::Error, PromptButtons::Ok, "保存失败", copied.error});
        return;
    }
    *SaveFolder = ExtractFilePath(file);
    ShowInfoBox("报告已保存至" + file);
}

} // namespace korim
