/*
 * Runs a novelty-search page as a stack of panels: a start panel that picks quick or professional
 * mode, a one-line quick search, a five-step professional wizard and a result panel for each mode.
 * The wizard steps copy their inputs into Values. The fourth step checks the search scope and
 * fetches auxiliary keywords, and the fifth builds the strategy term by term. Each search button
 * turns its strategy into an expression through a TRptFunction, then loads the results into a
 * result browser behind a waiting text; the load progress drives the main window's progress pane
 * through searching_ and searchBrowser_. Selections and hit totals live in browser cookies, which
 * are read back when the user leaves the results or outputs the Word report on a TCreatRPtKjcxWord
 * thread. alive_ and panelsAsked_ stop late callbacks from acting on a destroyed page or replacing
 * a panel chosen meanwhile.
 */
#include "app/novelty/NoveltyWizardPage.h"

#include "app/widgets/CompletionBar.h"
#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "client/GuidanceRequests.h"
#include "client/MainFrame.h"
#include "client/SettingsModel.h"
#include "client/SimilarPapers.h"
#include "common/expr/RptFunction.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"
#include "reportengine/novelty/NoveltyDatabases.h"
#include "wordreports/NoveltyWordReport.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korim {

namespace {

// Written into a tip browser while LoadTipPage waits for its page to arrive.
constexpr const char* UpdatingMessage = "正在更新信息…";
// The two searches' waiting texts differ in their dots.
constexpr const char* QuickSearchWaiting = "正在检索，请稍候…";
// Passed to ShowWhileLoading; the result panel comes up only once this text stands in its browser.
constexpr const char* ProfessionalSearchWaiting = "正在检索，请稍候...";
// Shown by both search buttons when EffectiveInput leaves their strategy empty.
constexpr const char* NoStrategy = "请输入查新检索策略！";
// BrowseKeywords and FetchKeywords are the two tooltips changeKeyPanelBtn swaps between as the
// keyword list is hidden or shown.
constexpr const char* BrowseKeywords = "浏览辅助检索词";
constexpr const char* FetchKeywords = "获取辅助检索词";
// Each hidden year box lists this many years, counting down from the current year Y to Y-50.
constexpr int YearChoices = 51;

// The tab tags of the two novelty reports' runs.
constexpr const char* HtmlReportTag = "kjcx";
// ReportRunning checks both tags, so a report already running under either one blocks a new Word
// report.
constexpr const char* WordReportTag = "kjcxword";

// Placeholder inputs: the grey prompt of their tag; a text equal to the
// prompt counts as empty (EffectiveInput).
template <typename Edit> Edit* Prompted(const char* name, int tag, QWidget* parent) {
    // The tag goes into the widget's "tag" property, where InputOf reads it back to find the
    // prompt to compare against. Every input built this way must therefore be read through
    // InputOf.
    auto* edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(ToQString(std::string(InputPrompt(tag))));
    edit->setProperty("tag", tag);
    return edit;
}

std::string InputOf(const QLineEdit* edit) {
    // Reads through the stored tag, so text equal to the grey prompt comes back empty, as an
    // untyped edit would.
    return EffectiveInput(FromQString(edit->text()), edit->property("tag").toInt());
}

std::string InputOf(const QPlainTextEdit* memo) {
    return EffectiveInput(FromQString(memo->toPlainText()), memo->property("tag").toInt());
}

// Builds each stack panel around a QVBoxLayout. The builders below rely on this when they
// static_cast the panel's layout() back to QVBoxLayout.
QWidget* Panel(const char* name, const char* caption, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(40, 16, 40, 12);
    // A null caption leaves the panel without a title label; the result panels are built this way.
    if (caption) {
        auto* title = new QLabel(ToQString(caption), panel);
        title->setObjectName(QStringLiteral("PanelCaption"));
        layout->addWidget(title);
    }
    return panel;
}

WebBrowser* Browser(const char* name, QWidget* parent) {
    auto* browser = new WebBrowser(parent);
    browser->setObjectName(QLatin1String(name));
    return browser;
}

bool Ask(const std::string& text) {
    // True only when the user answers Yes; any other answer counts as a refusal.
    return ShowMessage({PromptIcon::Question, PromptButtons::YesNo, "询问", text}) ==
           PromptAnswer::Yes;
}

void Tell(const std::string& text) {
    ShowMessage({PromptIcon::Information, PromptButtons::Ok, "", text});
}

void AddInfoLine(const std::string& text) {
    // Every line goes into the main window's InfoMemo; SearchExpression writes to the same memo
    // and to ExpressMemo directly.
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    window->AddInfoLine(window->InfoMemo, text);
}

NoveltyAgency AgencyOfSettings() {
    const AgencyInfo a = KjcxAgency.Get();
    // The eight fields are copied by position, so their order must match NoveltyAgency's member
    // order.
    return {a.KjcxCXJG,     a.KjcxTXDZ, a.KjcxFZR,   a.KjcxLXR,
            a.KjcxPostCode, a.KjcxFax,  a.KjcxPhone, a.KjcxMail};
}

std::string FolderAddress() {
    // The folder whose cookies hold the selection and the hit total; ReadNoveltyCookie falls back
    // to the site root when a value is empty here.
    return SiteAddress(NoveltyCookieFolder);
}

} // namespace

NoveltyWizardPage::NoveltyWizardPage(QWidget* parent)
    : QWidget(parent), RequestAutoKeys([](const std::string& title, const std::string& abstract) {
          // The keyword request the wizard uses; FourpBtnClick and getKeyTBtnClick call it through
          // RequestAutoKeys.
          return RequestAutoKeyAndClass(title, abstract, "%", 8, 5);
      }) {
    setObjectName(QStringLiteral("TabSheet6"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panels = new QStackedWidget(this);
    Panels->setObjectName(QStringLiteral("chaxinPanels"));
    layout->addWidget(Panels);
    // The bar reads endFile_ through this callback at the time it needs it, so ReportEnded only
    // has to set endFile_ before calling ShowText.
    ReportEndBar = new CompletionBar(
        "ReportEndBar", [this] { return endFile_; }, this);
    layout->addWidget(ReportEndBar);
    // The order matters: ConnectControls looks the step buttons up by object name and the settings
    // buttons by caption, so every panel must exist before it runs.
    BuildStartPanels();
    BuildSteps();
    ConnectControls();
    // The start panel opens first, with the quick button checked by BuildStartPanels.
    ShowPanel(chaxinRzPanel1);
}

NoveltyWizardPage::~NoveltyWizardPage() {
    // Resetting drops the only strong owner, so every weak copy held by a pending load callback or
    // report thread fails to lock and skips its work.
    alive_.reset();
}

void NoveltyWizardPage::BuildStartPanels() {
    chaxinRzPanel1 = Panel("chaxinRzPanel1", "查新报告", Panels);
    auto* start = static_cast<QVBoxLayout*>(chaxinRzPanel1->layout());
    auto* modes = new QHBoxLayout;
    chaxinRzPanel1_qBtn = NamedButton("chaxinRzPanel1_qBtn", "快速检索", chaxinRzPanel1);
    chaxinRzPanel1_pBtn = NamedButton("chaxinRzPanel1_pBtn", "专业检索", chaxinRzPanel1);
    startChaXinBtn = NamedButton("startChaXinBtn", "开始查新", chaxinRzPanel1);
    // Both mode buttons are checkable; ChooseMode keeps exactly one of them checked and bold.
    for (QPushButton* mode : {chaxinRzPanel1_qBtn, chaxinRzPanel1_pBtn}) {
        mode->setCheckable(true);
        modes->addWidget(mode);
    }
    chaxinRzPanel1_qBtn->setChecked(true);
    modes->addStretch(1);
    modes->addWidget(startChaXinBtn);
    start->addLayout(modes);
    // chaxin_hint[0] is the start panel's tip page and chaxin_hint[1] the quick panel's;
    // BuildSteps fills slots 2 to 6 for the wizard steps.
    chaxin_hint[0] = Browser("chaxin_hint1", chaxinRzPanel1);
    start->addWidget(chaxin_hint[0], 1);
    Panels->addWidget(chaxinRzPanel1);

    chaxinqRzPanel1 = Panel("chaxinqRzPanel1", "快速检索", Panels);
    auto* quick = static_cast<QVBoxLayout*>(chaxinqRzPanel1->layout());
    chaxinqRzEdt = Prompted<QLineEdit>("chaxinqRzEdt", QuickStrategyTag, chaxinqRzPanel1);
    DochaxinqBtn = NamedButton("DochaxinqBtn", "快速检索", chaxinqRzPanel1);
    HomeChaxinqBtn = NamedButton("HomeChaxinqBtn", "返    回", chaxinqRzPanel1);
    auto* quickRow = new QHBoxLayout;
    quickRow->addWidget(chaxinqRzEdt, 1);
    quickRow->addWidget(DochaxinqBtn);
    quickRow->addWidget(HomeChaxinqBtn);
    // Kept in no field: ConnectControls finds it, like the wizard's settings buttons, by its
    // caption.
    quickRow->addWidget(NamedButton("chaxinqSetBtn", "查新设置", chaxinqRzPanel1));
    quick->addLayout(quickRow);
    chaxin_hint[1] = Browser("chaxin_hint2", chaxinqRzPanel1);
    quick->addWidget(chaxin_hint[1], 1);
    Panels->addWidget(chaxinqRzPanel1);

    chaxinqRzPanel2 = Panel("chaxinqRzPanel2", nullptr, Panels);
    // The quick result panel has no extra button. Its widgets get their object names only after
    // this call, because BuildResultPanel creates them unnamed.
    BuildResultPanel(chaxinqRzPanel2, chaxinqWebBrowser, makeqReportBtn, nullptr, SecondToHomeqBtn);
    chaxinqWebBrowser->setObjectName(QStringLiteral("chaxinqWebBrowser"));
    makeqReportBtn->setObjectName(QStringLiteral("makeqReportBtn"));
    SecondToHomeqBtn->setObjectName(QStringLiteral("SecondToHomeqBtn"));
}

void NoveltyWizardPage::BuildResultPanel(QWidget* panel, WebBrowser*& browser, QPushButton*& report,
                                         QPushButton* extra, QPushButton*& back) {
    // Relies on the panel having been made by Panel, whose layout is a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    report = NamedButton("", "输出报告", panel);
    back = NamedButton("", "返    回", panel);
    row->addStretch(1);
    row->addWidget(report);
    // Only the professional panel passes an extra button (RzBmpButton14); it sits between the
    // report and back buttons.
    if (extra)
        row->addWidget(extra);
    row->addWidget(back);
    layout->addLayout(row);
    browser = Browser("", panel);
    layout->addWidget(browser, 1);
    // The panel joins the stack here, so the callers do not add it again.
    Panels->addWidget(panel);
}

void NoveltyWizardPage::BuildSteps() {
    static constexpr const char* Names[] = {"chaxinzRzPanel1", "chaxinzRzPanel2", "chaxinzRzPanel3",
                                            "chaxinzRzPanel4", "chaxinzRzPanel5"};
    static constexpr const char* Captions[] = {"专业检索-向导1：", "专业检索-向导2：",
                                               "专业检索-向导3：", "专业检索-向导4：",
                                               "专业检索-向导5："};
    // The five steps are added to the stack in order, after the quick panels.
    for (int i = 0; i < 5; ++i) {
        chaxinzRzPanel[i] = Panel(Names[i], Captions[i], Panels);
        Panels->addWidget(chaxinzRzPanel[i]);
    }
    auto layoutOf = [this](int step) {
        return static_cast<QVBoxLayout*>(chaxinzRzPanel[step]->layout());
    };
    CX_TitleCN_Edt = Prompted<QLineEdit>("CX_TitleCN_Edt", CxTitleCnTag, chaxinzRzPanel[0]);
    CX_TitleEN_Edt = Prompted<QLineEdit>("CX_TitleEN_Edt", CxTitleEnTag, chaxinzRzPanel[0]);
    CX_Dest_Edt = Prompted<QPlainTextEdit>("CX_Dest_Edt", PurposeTag, chaxinzRzPanel[0]);
    layoutOf(0)->addWidget(CX_TitleCN_Edt);
    layoutOf(0)->addWidget(CX_TitleEN_Edt);
    layoutOf(0)->addWidget(CX_Dest_Edt);
    CX_Tech_Memo = Prompted<QPlainTextEdit>("CX_Tech_Memo", TechPointsTag, chaxinzRzPanel[1]);
    layoutOf(1)->addWidget(CX_Tech_Memo);
    CX_Point_Memo = Prompted<QPlainTextEdit>("CX_Point_Memo", KeyPointsTag, chaxinzRzPanel[2]);
    CX_request_Memo =
        Prompted<QPlainTextEdit>("CX_request_Memo", RequirementsTag, chaxinzRzPanel[2]);
    layoutOf(2)->addWidget(CX_Point_Memo);
    layoutOf(2)->addWidget(CX_request_Memo);
    ScrollBarFromLines(CX_Dest_Edt, 5);
    ScrollBarFromLines(CX_Tech_Memo, 9);
    ScrollBarFromLines(CX_Point_Memo, 4);
    ScrollBarFromLines(CX_request_Memo, 4);
    BuildScopeStep(chaxinzRzPanel[3]);
    BuildStrategyStep(chaxinzRzPanel[4]);

    // Each step: its tip page, then 上一步 / 下一步 (or 专业检索), 返回, 查新设置.
    static constexpr const char* Next[] = {"FirstpBtn", "secondpBtn", "ThreepBtn", "FourpBtn",
                                           "RzBDochaxinpBtn"};
    static constexpr const char* Back[] = {nullptr, "SecondToFirstpBtn", "ThreeToSecondpBtn",
                                           "FourToThreepBtn", "RzBmpButton11"};
    for (int i = 0; i < 5; ++i) {
        QWidget* step = chaxinzRzPanel[i];
        // Step i shows tip slot i + 2, named chaxin_hint3 to chaxin_hint7; LoadTipPage later fills
        // slot i + 2 with page chaxin(i + 3).html.
        chaxin_hint[i + 2] = Browser(("chaxin_hint" + std::to_string(i + 3)).c_str(), step);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // Step 0 has no back button. For step 1 and later, back shows the step before,
        // chaxinzRzPanel[i - 1].
        if (Back[i]) {
            QPushButton* back = NamedButton(Back[i], "上一步", step);
            row->addWidget(back);
            connect(back, &QPushButton::clicked, this,
                    SafeSlot(Back[i], [this, i] { ShowPanel(chaxinzRzPanel[i - 1]); }));
        }
        // The next buttons of steps 0 to 3 are connected in ConnectControls by these object names.
        // Step 4's button starts the professional search, so it is kept in RzBDochaxinpBtn.
        QPushButton* next = NamedButton(Next[i], i == 4 ? "专业检索" : "下一步", step);
        row->addWidget(next);
        if (i == 4)
            RzBDochaxinpBtn = next;
        // Every step has its own home button; all five share the object name and the handler that
        // returns to the start panel.
        QPushButton* home = NamedButton("firstToHomepBtn", "返    回", step);
        row->addWidget(home);
        connect(home, &QPushButton::clicked, this,
                SafeSlot("firstToHomepBtn", [this] { firstToHomepBtnClick(); }));
        QPushButton* settings = NamedButton("chaxinzSetBtn", "查新设置", step);
        row->addWidget(settings);
        layoutOf(i)->addLayout(row);
        layoutOf(i)->addWidget(chaxin_hint[i + 2], 1);
    }

    chaxinzRzPanel6 = Panel("chaxinzRzPanel6", nullptr, Panels);
    RzBmpButton14 = NamedButton("RzBmpButton14", "更换策略", chaxinzRzPanel6);
    // The professional result panel adds RzBmpButton14, which goes back to the strategy step.
    BuildResultPanel(chaxinzRzPanel6, chaxinpWebBrowser, makepReportBtn, RzBmpButton14,
                     RzBmpButton16);
    chaxinpWebBrowser->setObjectName(QStringLiteral("chaxinpWebBrowser"));
    makepReportBtn->setObjectName(QStringLiteral("makepReportBtn"));
    RzBmpButton16->setObjectName(QStringLiteral("RzBmpButton16"));
}

void NoveltyWizardPage::BuildScopeStep(QWidget* step) {
    auto* layout = static_cast<QVBoxLayout*>(step->layout());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ToQString("检索范围："), step));
    // The scope edit starts with every database named, to match the list below, whose entries all
    // start ticked.
    CX_DB_Edt = new QLineEdit(ToQString(AllNoveltyDatabasesText), step);
    CX_DB_Edt->setObjectName(QStringLiteral("CX_DB_Edt"));
    CX_DB_EdtButton = NamedToolButton("CX_DB_EdtButton", "…", step);
    row->addWidget(CX_DB_Edt, 1);
    row->addWidget(CX_DB_EdtButton);
    layout->addLayout(row);
    CX_DB_Lst = new QListWidget(step);
    CX_DB_Lst->setObjectName(QStringLiteral("CX_DB_Lst"));
    // The list holds one checkable row per NoveltyDatabases entry in that order. The ticked
    // vectors built from it elsewhere index the same order.
    for (const NoveltyDatabase& database : NoveltyDatabases) {
        auto* entry = new QListWidgetItem(ToQString(database.caption), CX_DB_Lst);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
    }
    CX_DB_Lst->hide();
    layout->addWidget(CX_DB_Lst);
    // The button belongs to the edit: it never takes the focus itself.
    CX_DB_EdtButton->setFocusPolicy(Qt::NoFocus);
    // The page filters these three widgets: eventFilter hides the list when the edit or list loses
    // focus elsewhere, and when the step panel itself is clicked.
    CX_DB_Edt->installEventFilter(this);
    CX_DB_Lst->installEventFilter(this);
    step->installEventFilter(this);
    // The year range stays hidden, so it stays empty and adds no condition.
    CX_StartYear_CBx = new QComboBox(step);
    CX_StartYear_CBx->setObjectName(QStringLiteral("CX_StartYear_CBx"));
    CX_EndYear_CBx = new QComboBox(step);
    CX_EndYear_CBx->setObjectName(QStringLiteral("CX_EndYear_CBx"));
    const int year = Now().Year;
    // Both boxes start with no current item, so their text is empty unless typed, and
    // FourpBtnClick passes that empty text on to CheckScopeStep.
    for (QComboBox* years : {CX_StartYear_CBx, CX_EndYear_CBx}) {
        for (int i = 0; i < YearChoices; ++i)
            years->addItem(QString::number(year - i));
        years->setEditable(true);
        years->setCurrentIndex(-1);
        years->hide();
        layout->addWidget(years);
    }
}

void NoveltyWizardPage::BuildStrategyStep(QWidget* step) {
    auto* layout = static_cast<QVBoxLayout*>(step->layout());
    auto* row = new QHBoxLayout;
    CX_Keyword_Edt = Prompted<QLineEdit>("CX_Keyword_Edt", KeywordTag, step);
    CX_Keyword_EdtButton = NamedToolButton("CX_Keyword_EdtButton", "…", step);
    CX_Fld_CBx = new QComboBox(step);
    CX_Fld_CBx->setObjectName(QStringLiteral("CX_Fld_CBx"));
    // The field box's index and the bool box's index go to AddStrategyTerm as they stand, so these
    // lists' order is what that call expects.
    for (const char* field :
         {"全部字段", "标题", "关键词", "中图分类号", "标题+关键词", "标题+关键词+摘要"})
        CX_Fld_CBx->addItem(ToQString(field));
    CX_Bool_CBx = new QComboBox(step);
    CX_Bool_CBx->setObjectName(QStringLiteral("CX_Bool_CBx"));
    for (const char* op : {"与", "或", "非"})
        CX_Bool_CBx->addItem(ToQString(op));
    CX_addKey_Btn = NamedButton("CX_addKey_Btn", "添加", step);
    row->addWidget(CX_Keyword_Edt, 1);
    row->addWidget(CX_Keyword_EdtButton);
    row->addWidget(CX_Fld_CBx);
    row->addWidget(CX_Bool_CBx);
    row->addWidget(CX_addKey_Btn);
    layout->addLayout(row);

    // The auxiliary keyword panel starts hidden. CX_Keyword_EdtButton toggles it, and inside it
    // either the typed memo or the fetched list is shown, never both.
    CX_AutoKeyRzPanel = new QWidget(step);
    CX_AutoKeyRzPanel->setObjectName(QStringLiteral("CX_AutoKeyRzPanel"));
    auto* keys = new QVBoxLayout(CX_AutoKeyRzPanel);
    keys->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    // Hidden until CX_AutoKeyMemoChange finds real text in the memo.
    getKeyTBtn = NamedToolButton("getKeyTBtn", "获取", CX_AutoKeyRzPanel);
    getKeyTBtn->hide();
    changeKeyPanelBtn = NamedToolButton("changeKeyPanelBtn", "切换", CX_AutoKeyRzPanel);
    changeKeyPanelBtn->setToolTip(ToQString(BrowseKeywords));
    closeSetSchBtn = NamedToolButton("closeSetSchBtn", "×", CX_AutoKeyRzPanel);
    bar->addWidget(getKeyTBtn);
    bar->addWidget(changeKeyPanelBtn);
    bar->addStretch(1);
    bar->addWidget(closeSetSchBtn);
    keys->addLayout(bar);
    CX_AutoKeyMemo = Prompted<QPlainTextEdit>("CX_AutoKeyMemo", AutoKeyTag, CX_AutoKeyRzPanel);
    CX_KeyWord_LstBx = new QListWidget(CX_AutoKeyRzPanel);
    CX_KeyWord_LstBx->setObjectName(QStringLiteral("CX_KeyWord_LstBx"));
    CX_KeyWord_LstBx->hide();
    keys->addWidget(CX_AutoKeyMemo);
    keys->addWidget(CX_KeyWord_LstBx);
    CX_AutoKeyRzPanel->hide();
    layout->addWidget(CX_AutoKeyRzPanel);

    CX_SchStr_Memo = Prompted<QPlainTextEdit>("CX_SchStr_Memo", StrategyTag, step);
    layout->addWidget(CX_SchStr_Memo);
}

void NoveltyWizardPage::ConnectControls() {
    // Connects a button to a member function with no arguments, run through SafeSlot under the
    // given name.
    auto click = [this](QAbstractButton* button, const char* where, auto handler) {
        connect(button, &QAbstractButton::clicked, this,
                SafeSlot(where, [this, handler] { (this->*handler)(); }));
    };
    click(chaxinRzPanel1_qBtn, "chaxinRzPanel1_qBtn", &NoveltyWizardPage::chaxinRzPanel1_qBtnClick);
    click(chaxinRzPanel1_pBtn, "chaxinRzPanel1_pBtn", &NoveltyWizardPage::chaxinRzPanel1_pBtnClick);
    click(startChaXinBtn, "startChaXinBtn", &NoveltyWizardPage::startChaXinBtnClick);
    click(DochaxinqBtn, "DochaxinqBtn", &NoveltyWizardPage::DochaxinqBtnClick);
    click(HomeChaxinqBtn, "HomeChaxinqBtn", &NoveltyWizardPage::HomeChaxinqBtnClick);
    click(SecondToHomeqBtn, "SecondToHomeqBtn", &NoveltyWizardPage::SecondToHomeqBtnClick);
    click(RzBmpButton16, "RzBmpButton16", &NoveltyWizardPage::RzBmpButton16Click);
    click(RzBmpButton14, "RzBmpButton14", &NoveltyWizardPage::RzBmpButton14Click);
    click(makeqReportBtn, "makeqReportBtn", &NoveltyWizardPage::makeqReportBtnClick);
    // Both result panels' report buttons share one handler; the report reads the cookies and
    // Values, not the panel.
    click(makepReportBtn, "makepReportBtn", &NoveltyWizardPage::makeqReportBtnClick);
    click(RzBDochaxinpBtn, "RzBDochaxinpBtn", &NoveltyWizardPage::RzBDochaxinpBtnClick);
    click(CX_DB_EdtButton, "CX_DB_EdtButton", &NoveltyWizardPage::CX_DB_EdtButtonClick);
    click(CX_Keyword_EdtButton, "CX_Keyword_EdtButton",
          &NoveltyWizardPage::CX_Keyword_EdtButtonClick);
    click(getKeyTBtn, "getKeyTBtn", &NoveltyWizardPage::getKeyTBtnClick);
    click(changeKeyPanelBtn, "changeKeyPanelBtn", &NoveltyWizardPage::changeKeyPanelBtnClick);
    click(closeSetSchBtn, "closeSetSchBtn", &NoveltyWizardPage::closeSetSchBtnClick);
    click(CX_addKey_Btn, "CX_addKey_Btn", &NoveltyWizardPage::CX_addKey_BtnClick);
    static constexpr const char* Steps[] = {"FirstpBtn", "secondpBtn", "ThreepBtn", "FourpBtn"};
    static constexpr void (NoveltyWizardPage::*StepHandlers[])() = {
        &NoveltyWizardPage::FirstpBtnClick, &NoveltyWizardPage::secondpBtnClick,
        &NoveltyWizardPage::ThreepBtnClick, &NoveltyWizardPage::FourpBtnClick};
    // The four next buttons are looked up by object name inside their own step, so renaming them
    // in BuildSteps would leave findChild returning null here.
    for (int i = 0; i < 4; ++i)
        click(chaxinzRzPanel[i]->findChild<QPushButton*>(QLatin1String(Steps[i])), Steps[i],
              StepHandlers[i]);
    // Collects every button on the page captioned 查新设置: the quick panel's and the five steps'.
    // Changing that caption in one place detaches the button.
    for (QPushButton* settings : findChildren<QPushButton*>()) {
        if (settings->text() != ToQString("查新设置"))
            continue;
        settings->setToolTip(ToQString("设置默认查新选项"));
        connect(settings, &QPushButton::clicked, this, SafeSlot("RzBmpButton24", [this] {
                    // OpenSettings may be unset, in which case the click does nothing.
                    if (OpenSettings)
                        OpenSettings(PageAgency);
                }));
    }
    // itemChanged also fires for ticks set in code; CX_DB_LstChange ignores the ones made while
    // the list is hidden.
    connect(CX_DB_Lst, &QListWidget::itemChanged, this,
            SafeSlot("CX_DB_Lst", [this](QListWidgetItem*) { CX_DB_LstChange(); }));
    connect(CX_AutoKeyMemo, &QPlainTextEdit::textChanged, this,
            SafeSlot("CX_AutoKeyMemo", [this] { CX_AutoKeyMemoChange(); }));
    // A single click copies the term into the keyword edit; a double click also closes the keyword
    // panel.
    connect(
        CX_KeyWord_LstBx, &QListWidget::itemClicked, this,
        SafeSlot("CX_KeyWord_LstBx", [this](QListWidgetItem*) { CX_KeyWord_LstBxClick(false); }));
    connect(
        CX_KeyWord_LstBx, &QListWidget::itemDoubleClicked, this,
        SafeSlot("CX_KeyWord_LstBx", [this](QListWidgetItem*) { CX_KeyWord_LstBxClick(true); }));
    // Each result browser is paired with its own panel so SearchProgress can tell a load the user
    // sees from one out of sight.
    for (auto [results, panel] : {std::pair(chaxinqWebBrowser, chaxinqRzPanel2),
                                  std::pair(chaxinpWebBrowser, chaxinzRzPanel6)}) {
        connect(results, &QWebEngineView::loadProgress, this,
                SafeSlot("chaxinWebBrowserProgressChange", [this, results, panel](int progress) {
                    SearchProgress(results, panel, progress);
                }));
        // The end of a load is reported as progress 0, which SearchProgress treats like any other
        // reading.
        connect(results, &WebBrowser::LoadEnded, this,
                SafeSlot("chaxinWebBrowserDocumentComplete",
                         [this, results, panel](bool) { SearchProgress(results, panel, 0); }));
    }
}

// --- panels, tip pages and the browsers ---

void NoveltyWizardPage::ShowPanel(QWidget* panel) {
    // Every panel change bumps this counter; a pending ShowResults callback compares it with the
    // value it captured and gives up if anything else was shown since.
    ++panelsAsked_;
    Panels->setCurrentWidget(panel);
}

void NoveltyWizardPage::WriteBrowserMessage(WebBrowser* browser, const std::string& html) {
    // Skips a browser that does not exist or has no page yet.
    if (browser && browser->page())
        browser->ShowHtml(html);
}

void NoveltyWizardPage::LoadTipPage(int hint, int page) {
    WebBrowser* browser = chaxin_hint[hint];
    // The waiting text stands until Navigate's page replaces it.
    WriteBrowserMessage(browser, UpdatingMessage);
    browser->Navigate(SiteAddress("/tip/chaxin" + std::to_string(page) + ".html"));
}

void NoveltyWizardPage::LoadNoveltyTipPages() {
    LoadTipPage(0, 0);
    // Slot h > 0 gets page h + 1: slot 1 (quick) gets chaxin2 and slot 6 (step 5) gets chaxin7.
    // Slot 0 gets chaxin0, the quick-mode start page.
    for (int hint = 1; hint < 7; ++hint)
        LoadTipPage(hint, hint + 1);
    // Clears both result browsers; SearchProgress ignores these loads unless the user is on that
    // result panel.
    chaxinqWebBrowser->Navigate("about:blank");
    chaxinpWebBrowser->Navigate("about:blank");
}

void NoveltyWizardPage::ChaxinTBtnClick() {
    LoadTipPage(0, 0);
}

void NoveltyWizardPage::SearchProgress(WebBrowser* browser, QWidget* panel, int progress) {
    // A search is a load in the result panel the user sees, followed to its
    // end even when the user leaves the panel meanwhile. The result browsers
    // load pages out of sight that nobody searched: the blank pages of the
    // start-up (on a loaded machine they may come after a report ended) and
    // the waiting text, loaded before its panel comes up. Those show no bar,
    // and they neither start a search nor end one of the other browser.
    if (Panels->currentWidget() != panel && browser != searchBrowser_)
        return;
    // A negative percent means no search is running, which clears searchBrowser_. A non-negative
    // one marks this browser as the search that is running, so its later progress still counts
    // after the user leaves the panel.
    const int percent = NoveltySearchProgress(progress, 100);
    searching_ = percent >= 0;
    searchBrowser_ = searching_ ? browser : nullptr;
    // A running report's bar shows the report's progress alone: a search
    // meanwhile neither moves it nor hides it.
    if (CurrentMainWindow()->IsReportBusy())
        return;
    TProgressPane& pane = CurrentMainWindow()->RzProgressStatus;
    if (searching_)
        pane.SetPercent(percent);
    // Shown only while searching; hidden as soon as a reading ends the search.
    pane.SetVisible(searching_);
}

// --- cookies ---

std::string NoveltyWizardPage::ReadNoveltyCookie(const std::string& name) const {
    // The folder's value wins; an empty one falls back to the same cookie at the site root.
    const std::string value = NoveltyCookieValue(BrowserCookies(FolderAddress()), name);
    return value.empty() ? NoveltyCookieValue(BrowserCookies(SiteAddress("/")), name) : value;
}

void NoveltyWizardPage::ClearNoveltyCookies() {
    // Besides the two cookies, this clears the strategies and database codes collected in Values,
    // so a later report or search starts from nothing.
    RunGuarded("ClearNoveltyCookies", [this] {
        Values.KjcxStrategies.clear();
        Values.KjcxDatabaseCodes.clear();
        for (const char* name : {SelectionCookie, HitTotalCookie})
            ClearBrowserCookie(FolderAddress(), name);
    });
}

// --- the start panel ---

void NoveltyWizardPage::ChooseMode(int mode) {
    // Choosing a mode resets every value gathered so far, even when the same mode is chosen again.
    ResetNoveltyGlobals(Values);
    Values.KjcxMode = mode;
    for (QPushButton* button : {chaxinRzPanel1_qBtn, chaxinRzPanel1_pBtn}) {
        // A button is chosen when it and the mode agree: in quick mode the quick button gives
        // false == false, so it is checked, and the professional button gives true == false, so it
        // is not.
        const bool chosen = (button == chaxinRzPanel1_pBtn) == (mode == KjcxProfessionalMode);
        button->setChecked(chosen);
        QFont font = button->font();
        font.setBold(chosen);
        button->setFont(font);
    }
    // Professional mode loads chaxin1 into the start tip; quick mode loads chaxin0.
    LoadTipPage(0, mode == KjcxProfessionalMode ? 1 : 0);
}

void NoveltyWizardPage::chaxinRzPanel1_qBtnClick() {
    ChooseMode(KjcxQuickMode);
}

void NoveltyWizardPage::chaxinRzPanel1_pBtnClick() {
    ChooseMode(KjcxProfessionalMode);
}

void NoveltyWizardPage::ResetInputs() {
    // Clears the edits only; the scope list, year boxes and keyword list keep their state.
    for (QLineEdit* edit : {chaxinqRzEdt, CX_TitleCN_Edt, CX_TitleEN_Edt, CX_Keyword_Edt})
        edit->clear();
    for (QPlainTextEdit* memo : {CX_AutoKeyMemo, CX_Dest_Edt, CX_Tech_Memo, CX_request_Memo,
                                 CX_SchStr_Memo, CX_Point_Memo})
        memo->clear();
}

void NoveltyWizardPage::startChaXinBtnClick() {
    // Read from the folder only, without ReadNoveltyCookie's fallback to the site root.
    const std::string selection =
        NoveltyCookieValue(BrowserCookies(FolderAddress()), SelectionCookie);
    // The user is asked only when there is something to lose. Answering No keeps both the cookies
    // and the inputs of the last search.
    if ((!selection.empty() || !Values.KjcxStrategies.empty()) &&
        Ask("是否清空上次查新操作设置和筛选结果？")) {
        ClearNoveltyCookies();
        ResetInputs();
    }
    // Professional mode opens wizard step 1 with page chaxin3 in slot 2; quick mode opens the
    // quick panel with chaxin2 in slot 1.
    if (Values.KjcxMode == KjcxProfessionalMode) {
        ShowPanel(chaxinzRzPanel[0]);
        LoadTipPage(2, 3);
    } else {
        ShowPanel(chaxinqRzPanel1);
        LoadTipPage(1, 2);
    }
}

void NoveltyWizardPage::HomeChaxinqBtnClick() {
    ShowPanel(chaxinRzPanel1);
}

void NoveltyWizardPage::firstToHomepBtnClick() {
    ShowPanel(chaxinRzPanel1);
}

// --- the searches ---

std::string NoveltyWizardPage::SearchExpression(QPushButton* button, const std::string& strategy,
                                                int startYear, int endYear) {
    // A nonzero AutoEnDictExt only adds a note to the info memo; the expression is built the same
    // way either way.
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    if (AutoEnDictExt.load() != 0)
        window->AddInfoLine(window->InfoMemo, "提示：科技查新不进行中英文主题词扩展处理。");
    // The search's own builder: a running report keeps its own.
    TRptFunction function;
    // A local builder, so this search's mode setting never touches the TRptFunction a running
    // report uses.
    function.SearchMode = 6;
    // The clicked search button stays disabled until the expression is built or given up, which
    // blocks a second press meanwhile.
    button->setEnabled(false);
    if (ShowExpressionPane)
        ShowExpressionPane(true);
    window->AddInfoLine(window->ExpressMemo, "当前检索策略：" + strategy);
    // A year of 0 becomes an empty string, which puts no year limit on the expression; the quick
    // search always passes 0 for both.
    const std::string start = startYear ? IntToStr(startYear) : std::string();
    const std::string end = endYear ? IntToStr(endYear) : std::string();
    // The first callback builds the expression; the second asks whether to continue after an error
    // and returns true only for OK. An empty result tells the callers to stop.
    const std::string expr = NoveltyExpressionLoop(
        [&] { return function.NoveltySearchExpr("", "", strategy, start, end); },
        [] {
            return ShowMessage({PromptIcon::Question, PromptButtons::OkCancel, "询问",
                                "查新检索过程出错，请检查网络连接是否正常？\r\n"
                                "点击[重试]继续，点击[取消]查新检索操作。"}) == PromptAnswer::Ok;
        });
    button->setEnabled(true);
    return expr;
}

void NoveltyWizardPage::ShowResults(QWidget* panel, WebBrowser* browser, const std::string& path,
                                    const char* waiting) {
    // The panel comes up once its browser shows the waiting text: shown
    // before, it would show the last search's results until the text stands.
    // Another panel asked for meanwhile stays.
    const uint64_t asked = ++panelsAsked_;
    // Counts as a panel request, so a user's ShowPanel before the waiting text stands makes the
    // counts differ. Example: asked is 5; a click on home makes the counter 6, and the callback
    // sees 5 != 6 and leaves the start panel up.
    browser->ShowWhileLoading(waiting, SiteAddress(path),
                              [this, alive = std::weak_ptr<int>(alive_), panel, asked] {
                                  // The weak pointer fails once the page is destroyed, so a late
                                  // callback never touches a deleted panel.
                                  if (alive.lock() && asked == panelsAsked_)
                                      ShowPanel(panel);
                              });
    if (ShowExpressionPane)
        ShowExpressionPane(false);
}

void NoveltyWizardPage::DochaxinqBtnClick() {
    SearchMode = 6;
    // The edit's prompt text counts as no strategy.
    const std::string strategy = InputOf(chaxinqRzEdt);
    if (strategy.empty()) {
        Tell(NoStrategy);
        chaxinqRzEdt->setFocus();
        return;
    }
    // The quick strategy also serves as the Chinese title that the report later reads from Values.
    Values.KjcxTitleCN = strategy;
    const std::string expr = SearchExpression(DochaxinqBtn, strategy, 0, 0);
    if (expr.empty())
        return;
    // Old cookies and strategies are cleared only after an expression was built, so a cancelled
    // quick search leaves the last results intact.
    ClearNoveltyCookies();
    // A quick search keeps exactly one strategy line and the fixed QuickSearchCodes databases.
    Values.KjcxStrategies = strategy + "\r\n";
    for (const std::string& code : Split(QuickSearchCodes, ","))
        Values.KjcxDatabaseCodes.insert(code);
    ShowResults(chaxinqRzPanel2, chaxinqWebBrowser, QuickSearchPath(expr), QuickSearchWaiting);
}

void NoveltyWizardPage::RzBDochaxinpBtnClick() {
    SearchMode = 6;
    // The memo's text passes through ProfessionalStrategy before the empty check, so its result
    // may differ from what was typed.
    const std::string strategy = ProfessionalStrategy(InputOf(CX_SchStr_Memo));
    if (strategy.empty()) {
        Tell(NoStrategy);
        CX_SchStr_Memo->setFocus();
        return;
    }
    std::vector<bool> ticked;
    // One flag per list row, in NoveltyDatabases order, as TickedDatabaseCodes reads them.
    for (int i = 0; i < CX_DB_Lst->count(); ++i)
        ticked.push_back(CX_DB_Lst->item(i)->checkState() == Qt::Checked);
    const std::string codes = TickedDatabaseCodes(ticked);
    if (codes.empty()) {
        // A search over no database would find nothing to tick.
        ShowInfoBox("必须设置查新检索范围！");
        return;
    }
    // Codes and the strategy are added to Values before the expression is built, and both
    // accumulate across professional searches instead of replacing the last ones.
    for (const std::string& code : Split(codes, ","))
        Values.KjcxDatabaseCodes.insert(code);
    AddNoveltyStrategy(Values.KjcxStrategies, strategy);
    const std::string expr =
        SearchExpression(RzBDochaxinpBtn, strategy, Values.KjcxStartYear, Values.KjcxEndYear);
    if (expr.empty())
        return;
    ShowResults(chaxinzRzPanel6, chaxinpWebBrowser, ProfessionalSearchPath(codes, expr),
                ProfessionalSearchWaiting);
}

// --- leaving the results ---

bool NoveltyWizardPage::LeaveResults(WebBrowser* browser) {
    // While a search runs, a Yes stops it by loading a blank page. Otherwise the user is asked
    // only when the hit total cookie reads above 0, and a Yes discards the results. Returns false
    // when the user refuses and true once the start panel is shown.
    if (searching_) {
        if (!Ask("正在进行查新检索，是否现在返回查新首页面？\r\n"
                 "点击[是]停止检索并返回页面，点击[否]取消操作。"))
            return false;
        browser->Navigate("about:blank");
    } else if (StrToIntDef(ReadNoveltyCookie(HitTotalCookie), 0) > 0) {
        if (!Ask("本操作将放弃所有检索结果及已筛选文献条目信息，\r\n"
                 "点击[是]返回查新首页面，点击[否]取消本操作。"))
            return false;
        ClearNoveltyCookies();
    }
    ShowPanel(chaxinRzPanel1);
    return true;
}

void NoveltyWizardPage::SecondToHomeqBtnClick() {
    LeaveResults(chaxinqWebBrowser);
}

void NoveltyWizardPage::RzBmpButton16Click() {
    LeaveResults(chaxinpWebBrowser);
}

void NoveltyWizardPage::RzBmpButton14Click() {
    // Three cases: while searching, asking is enough to leave; with a selection, No clears it but
    // still leaves; with results but no selection, No stays on the results.
    if (searching_) {
        if (!Ask("正在进行查新检索，是否现在更换检索策略？\r\n"
                 "点击[是]返回检索策略设置页面，点击[否]取消操作。"))
            return;
    } else if (!ReadNoveltyCookie(SelectionCookie).empty()) {
        if (!Ask("是否保存已筛选的检索结果记录？\r\n点击[是]保存，点击[否]清空筛选记录。"))
            ClearNoveltyCookies();
    } else if (!Ask("您还没有筛选当前检索结果，是否更换检索策略？\r\n"
                    "点击[是]返回检索策略设置页面，点击[否]取消操作。")) {
        return;
    }
    // Goes back to the strategy step, chaxinzRzPanel[4], with the strategy memo as it was.
    ShowPanel(chaxinzRzPanel[4]);
}

// --- the wizard's steps ---

void NoveltyWizardPage::FirstpBtnClick() {
    // Each step stores its inputs, loads the next step's tip page (slot i + 3 gets chaxin(i + 4)),
    // then shows that step.
    Values.KjcxTitleCN = InputOf(CX_TitleCN_Edt);
    Values.KjcxTitleEN = InputOf(CX_TitleEN_Edt);
    Values.KjcxPurpose = InputOf(CX_Dest_Edt);
    LoadTipPage(3, 4);
    ShowPanel(chaxinzRzPanel[1]);
}

void NoveltyWizardPage::secondpBtnClick() {
    Values.KjcxTechPoints = InputOf(CX_Tech_Memo);
    LoadTipPage(4, 5);
    ShowPanel(chaxinzRzPanel[2]);
}

void NoveltyWizardPage::ThreepBtnClick() {
    Values.KjcxKeyPoints = InputOf(CX_Point_Memo);
    Values.KjcxRequirements = InputOf(CX_request_Memo);
    LoadTipPage(5, 6);
    ShowPanel(chaxinzRzPanel[3]);
}

void NoveltyWizardPage::FourpBtnClick() {
    // The year boxes are hidden and empty, so usually only the scope text decides; a non-empty
    // Refusal keeps the user on this step.
    const ScopeStepResult scope =
        CheckScopeStep(FromQString(CX_DB_Edt->text()), FromQString(CX_StartYear_CBx->currentText()),
                       FromQString(CX_EndYear_CBx->currentText()));
    if (!scope.Refusal.empty()) {
        ShowInfoBox(scope.Refusal);
        return;
    }
    Values.KjcxStartYear = scope.StartYear;
    Values.KjcxEndYear = scope.EndYear;
    // Re-read here, not taken from Values, so edits made after stepping back are used. Purpose and
    // key points do not go into the request.
    const std::string cn = InputOf(CX_TitleCN_Edt);
    const std::string en = InputOf(CX_TitleEN_Edt);
    const std::string tech = InputOf(CX_Tech_Memo);
    const std::string requirements = InputOf(CX_request_Memo);
    // The old list is cleared even when no request follows.
    CX_KeyWord_LstBx->clear();
    if (!cn.empty() || !en.empty() || !tech.empty() || !requirements.empty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string reply;
        // The request text is the two titles joined by a space, then the tech points and
        // requirements joined the same way. An empty or failed reply leaves the list empty, and
        // the memo stays shown.
        RunGuarded("RequestAutoKeys",
                   [&] { reply = RequestAutoKeys(cn + " " + en, tech + " " + requirements); });
        QApplication::restoreOverrideCursor();
        FillKeywordList(reply);
        if (CX_KeyWord_LstBx->count() > 0) {
            ShowKeywordList(true);
            changeKeyPanelBtn->setToolTip(ToQString("生成辅助检索词"));
        }
    } else {
        ShowKeywordList(false);
        changeKeyPanelBtn->setToolTip(ToQString(BrowseKeywords));
    }
    LoadTipPage(6, 7);
    ShowPanel(chaxinzRzPanel[4]);
}

// --- the scope picker ---

void NoveltyWizardPage::CX_DB_EdtButtonClick() {
    // Reads the current ticks before deciding which way to toggle.
    std::vector<bool> ticked;
    for (int i = 0; i < CX_DB_Lst->count(); ++i)
        ticked.push_back(CX_DB_Lst->item(i)->checkState() == Qt::Checked);
    // Closing the open list writes its ticks back into the edit as text.
    if (CX_DB_Lst->isVisible()) {
        CX_DB_Edt->setText(ToQString(TickedDatabaseText(ticked)));
        CX_DB_Lst->hide();
        return;
    }
    // Opening the list turns the edit's text back into ticks; only rows that come out ticked are
    // set here, so a row the text leaves out keeps its current tick.
    ticked = TicksOfText(FromQString(CX_DB_Edt->text()), ticked);
    for (int i = 0; i < CX_DB_Lst->count(); ++i) {
        if (ticked[static_cast<size_t>(i)])
            CX_DB_Lst->item(i)->setCheckState(Qt::Checked);
    }
    // A press on an edit's own button puts the focus into the edit, so the
    // list opens with its edit focused and goes when the user moves on,
    // wherever the focus was before.
    CX_DB_Edt->setFocus(Qt::MouseFocusReason);
    // Rows ticked above, while the list was hidden, did not go through CX_DB_LstChange, so the
    // edit text the user typed stands unchanged.
    CX_DB_Lst->show();
}

void NoveltyWizardPage::CX_DB_LstChange() {
    // Ignores tick changes made in code while the list is hidden, so syncing from the edit's text
    // never rewrites that text.
    if (!CX_DB_Lst->isVisible())
        return;
    std::vector<bool> ticked;
    for (int i = 0; i < CX_DB_Lst->count(); ++i)
        ticked.push_back(CX_DB_Lst->item(i)->checkState() == Qt::Checked);
    CX_DB_Edt->setText(ToQString(TickedDatabaseText(ticked)));
}

void NoveltyWizardPage::CX_DB_EdtExit() {
    const QWidget* now = QApplication::focusWidget();
    // Moving focus from the edit into its own list or button keeps the list open; anywhere else
    // hides it.
    if (now != CX_DB_Lst && now != CX_DB_EdtButton)
        CX_DB_Lst->hide();
}

void NoveltyWizardPage::CX_DB_LstExit() {
    const QWidget* now = QApplication::focusWidget();
    if (now != CX_DB_Edt && now != CX_DB_EdtButton)
        CX_DB_Lst->hide();
}

void NoveltyWizardPage::chaxinzRzPanel4MouseDown() {
    CX_DB_Lst->hide();
}

bool NoveltyWizardPage::eventFilter(QObject* watched, QEvent* event) {
    // The filter never consumes an event: every event is passed on to QWidget::eventFilter
    // whatever branch ran.
    if (event->type() == QEvent::FocusOut) {
        // Another window or a pop-up taking the focus is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == CX_DB_Edt)
                CX_DB_EdtExit();
            else if (watched == CX_DB_Lst)
                CX_DB_LstExit();
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == chaxinzRzPanel[3]) {
        chaxinzRzPanel4MouseDown();
    }
    return QWidget::eventFilter(watched, event);
}

// --- the auxiliary keywords and the strategy builder ---

void NoveltyWizardPage::FillKeywordList(const std::string& reply) {
    // Adds to what the list holds; the callers clear it first.
    for (const std::string& item : AutoKeywordItems(reply))
        CX_KeyWord_LstBx->addItem(ToQString(item));
}

void NoveltyWizardPage::ShowKeywordList(bool list) {
    // The memo and the list take turns in the auxiliary panel: showing one hides the other.
    CX_KeyWord_LstBx->setVisible(list);
    CX_AutoKeyMemo->setVisible(!list);
}

void NoveltyWizardPage::CX_Keyword_EdtButtonClick() {
    CX_AutoKeyRzPanel->setVisible(!CX_AutoKeyRzPanel->isVisible());
}

void NoveltyWizardPage::CX_AutoKeyMemoChange() {
    // The fetch button is shown only while the memo holds real text, not just its grey prompt.
    getKeyTBtn->setVisible(!InputOf(CX_AutoKeyMemo).empty());
}

void NoveltyWizardPage::getKeyTBtnClick() {
    const std::string text = InputOf(CX_AutoKeyMemo);
    if (text.empty()) {
        // An empty memo shows its own prompt text as the message.
        ShowInfoBox(InputPrompt(AutoKeyTag));
        CX_AutoKeyMemo->setFocus();
        return;
    }
    CX_KeyWord_LstBx->clear();
    std::string reply;
    // Only the memo's text is sent, with an empty title. A reply with no items leaves the memo
    // shown and the fetch button visible.
    RunGuarded("RequestAutoKeys", [&] { reply = RequestAutoKeys("", text); });
    FillKeywordList(reply);
    if (CX_KeyWord_LstBx->count() > 0) {
        ShowKeywordList(true);
        getKeyTBtn->hide();
        changeKeyPanelBtn->setToolTip(ToQString(FetchKeywords));
    }
}

void NoveltyWizardPage::changeKeyPanelBtnClick() {
    // Three cases: the list is shown, so switch to the memo and re-check the fetch button; the
    // list is hidden but filled, so show it again; the list is empty, so fetch as the fetch button
    // would.
    if (!CX_KeyWord_LstBx->isHidden()) {
        ShowKeywordList(false);
        changeKeyPanelBtn->setToolTip(ToQString(BrowseKeywords));
        CX_AutoKeyMemoChange();
    } else if (CX_KeyWord_LstBx->count() > 0) {
        ShowKeywordList(true);
        changeKeyPanelBtn->setToolTip(ToQString(FetchKeywords));
    } else {
        getKeyTBtnClick();
    }
}

void NoveltyWizardPage::closeSetSchBtnClick() {
    CX_AutoKeyRzPanel->hide();
}

void NoveltyWizardPage::CX_KeyWord_LstBxClick(bool closePanel) {
    const QListWidgetItem* item = CX_KeyWord_LstBx->currentItem();
    // No current item or a blank term leaves the keyword edit as it was.
    const std::string term = item ? Trim(FromQString(item->text())) : std::string();
    if (!term.empty())
        CX_Keyword_Edt->setText(ToQString(term));
    if (closePanel)
        closeSetSchBtnClick();
}

void NoveltyWizardPage::CX_addKey_BtnClick() {
    // AddStrategyTerm combines the current strategy, the keyword and the two boxes' indexes. It
    // either refuses, naming the control to focus, or returns the new strategy text.
    const StrategyEdit edit =
        AddStrategyTerm(InputOf(CX_SchStr_Memo), InputOf(CX_Keyword_Edt),
                        CX_Fld_CBx->currentIndex(), CX_Bool_CBx->currentIndex());
    if (!edit.Refusal.empty()) {
        ShowInfoBox(edit.Refusal);
        if (edit.FocusOn == StrategyEdit::Focus::Term)
            CX_Keyword_Edt->setFocus();
        else
            CX_Bool_CBx->setFocus();
        return;
    }
    // An empty Strategy leaves the memo unchanged.
    if (!edit.Strategy.empty())
        CX_SchStr_Memo->setPlainText(ToQString(edit.Strategy));
}

// --- the Word report ---

bool NoveltyWizardPage::ReportRunning() const {
    // Busy when this page's own Word thread has not finished, or when either report tab is
    // running; the first covers a thread started here before its tab reports.
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    return (wordReport_ && !wordReport_->Finished()) || window->TabRunning(HtmlReportTag) ||
           window->TabRunning(WordReportTag);
}

void NoveltyWizardPage::makeqReportBtnClick() {
    // Both values from one reading of the folder's cookies.
    const std::string cookies = BrowserCookies(FolderAddress());
    const std::string selection = NoveltyCookieValue(cookies, SelectionCookie);
    const std::string allMfn = NoveltyCookieValue(cookies, HitTotalCookie);
    // CheckReportOutput decides from a running search, a running report and the two cookie values;
    // any non-empty text refuses the report.
    const std::string refusal = CheckReportOutput(searching_, ReportRunning(), selection, allMfn);
    if (!refusal.empty()) {
        ShowInfoBox(refusal);
        return;
    }
    // The database text is rebuilt from every code collected by the searches, along with the
    // current year.
    Values.KjcxDatabaseText = BuildDatabaseListText(Values.KjcxDatabaseCodes, Now().Year);
    Values.KjcxAllMfn = allMfn;
    const std::optional<std::string> chosen =
        AskFileName({true, "", *SaveFolder, "查新报告", "查新报告 (*.doc)|*.doc"});
    // A cancelled dialog ends here without touching the bar or Values.
    if (!chosen)
        return;
    std::string file = Trim(*chosen);
    if (!file.empty()) {
        // A name with no extension gets .doc: "report" becomes "report.doc", while "report.docx"
        // is kept.
        if (ExtractFileExt(file).empty())
            file += ".doc";
        // The overwrite question defaults to Cancel, and any answer but OK keeps the existing
        // file.
        if (FileExists(file) &&
            ShowMessage({PromptIcon::Question, PromptButtons::OkCancel, "询问",
                         "文件已存在,是否覆盖？", PromptAnswer::Cancel}) != PromptAnswer::Ok)
            return;
        *SaveFolder = ExtractFilePath(file);
    }
    // Hides the last report's completion bar before the new report starts.
    ReportEndBar->hide();
    // Without a name the report picks a unique temporary one.
    Values.KjcxWordFile = file;

    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    // Marked busy before the thread exists; the catch below ends the busy state if creation or
    // Start throws.
    window->BeginReportBusy(BusyNovelty);
    if (BeforeReport)
        BeforeReport();
    try {
        auto report = TThread::CreateSuspended<TCreatRPtKjcxWord>(
            window, selection, NoveltyReportValues(Values), AgencyOfSettings(),
            window->ModelPath.Get(), TempPath);
        // The end callback runs ReportEnded only while the page still lives; a report ending after
        // the page is destroyed does nothing here.
        std::weak_ptr<int> alive = alive_;
        report->OnTerminate = [this, alive](TThread& sender) {
            if (alive.lock())
                ReportEnded(static_cast<TCreatRPtKjcxWord&>(sender));
        };
        // Kept so ReportRunning can ask Finished() of it until the next report replaces it.
        wordReport_ = report;
        report->Start();
    } catch (const std::exception&) {
        wordReport_.reset();
        AddInfoLine("输出查新报告过程出错,可能由以下问题引起:\r\n1.由于网络连接或设置问题引起\r\n"
                    "2.同名Word文件已打开所引起！\r\n请检查以上问题后重试!");
        window->EndReportBusy(BusyNovelty);
    }
}

void NoveltyWizardPage::ReportEnded(TCreatRPtKjcxWord& report) {
    // Only a written file goes into the report history; the page itself says
    // the report is there.
    if (report.Succeeded()) {
        // The history lives in system.ini under AppPath.
        AddToReportHistory(AppPath.Get() + "system.ini", report.OutputFile());
        endFile_ = report.OutputFile();
        // endFile_ is set before ShowText, so the bar's callback from the constructor returns this
        // report's file.
        ReportEndBar->ShowText("查新报告[" + endFile_ + "]生成完毕!", width() - 260);
    } else if (const std::string failure = report.FailureText(); !failure.empty()) {
        ShowInfoBox(failure);
    }
    // OnReportEnded runs in every case, successful or not, once the page has reacted.
    if (OnReportEnded)
        OnReportEnded(report);
}

} // namespace korim
