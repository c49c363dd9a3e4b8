// The main window's widgets: banner, pages, lower pane, status bar and menu.
#include "app/window/MainForm.h"
#include "app/home/HomePanels.h"
#include "app/home/HomeWidgets.h"
#include "app/home/WatchList.h"
#include "app/novelty/NoveltyForm.h"
#include "app/novelty/NoveltyWizardPage.h"

#include "app/home/ReportHistory.h"
#include "app/novelty/SimilarPaperPage.h"
#include "app/reports/ExtensionOptions.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/reports/ReportTypeMenu.h"
#include "app/widgets/Artwork.h"
#include "app/widgets/CompletionBar.h"
#include "app/widgets/StatusPane.h"
#include "app/window/ProcessGridModel.h"
#include "client/Chrome.h"
#include "client/SpeedTest.h"
#include "client/StartupState.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/ExitHook.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "wordreports/NoveltyWordReport.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace korim {

namespace {

// The sheet matches controls by the object names set below (#Name) and by the pageButton and
// windowButton properties, so renaming a control or dropping its property loses its look without
// any error; the form, splitter, banner, pnl1 and status bar set WA_StyledBackground for their
// backgrounds here.
const char* const FormStyle = R"(
#TMainForm { background: #1b4f8f; }
#RzSplitter { background: #eef3f9; }
#BannerRzPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                 stop:0 #2e74bd, stop:1 #1b4f8f); }
#CaptionRzPanel { color: white; font-size: 17px; font-weight: bold; }
#VersionRzPanel { color: #cfe0f5; font-size: 12px; }
#RzPMail { color: #e4eefa; }
QToolButton[pageButton="true"] { color: white; border: none; border-radius: 5px;
                                 padding: 2px 6px; font-size: 13px; }
QToolButton[pageButton="true"]:hover { background: rgba(255, 255, 255, 38); }
QToolButton[pageButton="true"]:checked { background: rgba(255, 255, 255, 72);
                                         font-weight: bold; }
QToolButton[windowButton="true"] { border: none; padding: 3px; }
QToolButton[windowButton="true"]:hover { background: rgba(255, 255, 255, 50); }
#closeBtn:hover { background: #d9534f; }
#BmpBTN_Cross { border: 1px solid #9db8d8; border-radius: 3px; background: #f4f8fc;
                padding: 1px 6px; }
#HomeLeftPanel, #HomeRightPanel { background: white; border: 1px solid #c9d8ea;
                                  border-radius: 6px; }
#descTitlePanel { color: #1f5c9e; font-size: 16px; font-weight: bold; }
#AccountTitle { color: #1f5c9e; font-size: 14px; font-weight: bold; }
#PagePlaceholder { color: #9aabbf; font-size: 22px; }
#pnl1 { background: #e4ecf6; border-bottom: 1px solid #c9d8ea; }
#StatusBar { background: #dde7f3; border-top: 1px solid #b6c8dd; }
)";

// Builds an anchor to "#" in the given colour without an underline; for example, ("帮助", "#ffffff")
// gives a white, non-underlined link whose text is the converted program text.
QString LinkText(const char* programText, const char* colour) {
    return QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:none\">%2</a>")
        .arg(QLatin1String(colour), ToQString(programText));
}

QLabel* LinkLabel(const char* name, const char* programText, const char* colour, QWidget* parent) {
    auto* label = new QLabel(LinkText(programText, colour), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    // Unlike NamedLink, these title links take only the mouse, not the keyboard.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return label;
}

QToolButton* WindowButtonOf(const char* name, const char* hint, WindowButton picture,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // The style sheet's [windowButton="true"] rules read this property.
    button->setProperty("windowButton", true);
    button->setToolTip(ToQString(hint));
    button->setIcon(WindowButtonIcon(picture));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    // Without focus, clicking a window button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* PageButtonOf(int page, QWidget* parent) {
    // MainPageAt supplies the button's object name and caption; the icon is chosen by the page
    // number itself.
    const MainPageInfo& info = MainPageAt(page);
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(info.button));
    button->setProperty("pageButton", true);
    button->setText(ToQString(info.caption));
    button->setIcon(PageButtonIcon(page));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    // Auto-exclusive buttons that share a parent act as one group, so checking a page button
    // unchecks the others in TopTabRzPanel.
    button->setAutoExclusive(true);
    // 68 pixels high fits the 75-pixel row exactly: 4 top margin + 68 + 3 bottom margin.
    button->setFixedSize(92, 68);
    return button;
}

// The memo tab at an index of InfoTabControl; none for a click beside the
// tabs (-1).
std::optional<MemoTab> MemoTabAt(int index) {
    // A tab's index equals its MemoTab value, because BuildLowerPane inserts each tab at that
    // value.
    for (const MemoTab tab : {MemoTab::Info, MemoTab::Express})
        if (index == static_cast<int>(tab))
            return tab;
    return std::nullopt;
}

// The object name is the panel's only setting; the style sheet and findChild lookups depend on it.
QFrame* Panel(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

// Made without a parent; addWidget on the page stack takes ownership of it.
WebBrowser* NamedBrowser(const char* name) {
    auto* browser = new WebBrowser;
    browser->setObjectName(QLatin1String(name));
    return browser;
}

// Plain text, so a '<' or '&' in a user's name or address is shown rather than read as markup.
QLabel* TextLabel(const char* name, const std::string& text, QWidget* parent) {
    auto* label = new QLabel(ToQString(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TMainForm::TMainForm()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), core_(CurrentMainWindow()),
      alive_(std::make_shared<int>(0)) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(ToQString(ProductName));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(FormStyle));
    // With mouse tracking on, moves without a pressed button also reach the form.
    setMouseTracking(true);

    auto* root = new QVBoxLayout(this);
    // The margin is the grip of the window's left and right edges.
    root->setContentsMargins(EdgeGrip, 0, EdgeGrip, 0);
    root->setSpacing(0);
    // The banner comes first, so it sits at the top of the root layout.
    BuildBanner();
    root->addWidget(BannerRzPanel);

    // Pages go above and the lower pane below; both can be collapsed by dragging the handle.
    RzSplitter = new QSplitter(Qt::Vertical, this);
    RzSplitter->setObjectName(QStringLiteral("RzSplitter"));
    RzSplitter->setChildrenCollapsible(true);
    RzSplitter->setAttribute(Qt::WA_StyledBackground);
    // Both builders must run before the addWidget calls below, which add what they create.
    BuildPages();
    BuildLowerPane();
    RzSplitter->addWidget(RzPageControl);
    RzSplitter->addWidget(LowerPane);
    root->addWidget(RzSplitter, 1);
    // BuildStatusBar appends its bar to this form's layout itself, so it must run after the
    // splitter is added for the bar to sit at the bottom.
    BuildStatusBar();
    BuildMenu();

    // The second argument is the interval; TimeTestSpeed passes SpeedTestIntervalMs there.
    tmrFromShow = new TTimer("tmrFromShow", 1, this);
    tmr_Tip = new TTimer("tmr_Tip", 50, this);
    tmrMINI = new TTimer("tmrMINI", 1000, this);
    runOnDosTimer = new TTimer("runOnDosTimer", 5000, this);
    runsEnded_ = new TTimer("runs ended", 100, this);
    TimeTestSpeed = new TTimer("TimeTestSpeed", SpeedTestIntervalMs, this);
    speedTest_ = std::make_unique<SpeedTest>();
    popup_ = new CornerPopup(this);
    popup_->hide();

    // ConnectControls needs every control built above. The report tabs and launcher are made after
    // it, and the launcher's feedback hook and ConnectHome come only once the launcher exists.
    ConnectControls();
    Tabs = new ReportTabs(*this, this);
    Launcher = new ReportLauncher(*this, *Tabs, *this, this);
    Launcher->Panel()->OnFeedback = [this] { OpenFeedbackDialog(); };
    ConnectHome();
    Saver = std::make_unique<ReportSaving>(*this);
    // For each kind tab, the save buttons go in the child of the launcher's panel named "CX_" +
    // prefix + "_Panel" (prefix P gives "CX_P_Panel"); when no such child exists, they go in the
    // launcher's panel itself.
    Saver->MakeSaveButtons([this](int kindTab) {
        QWidget* panel = Launcher->Panel();
        QWidget* kindPanel = panel->findChild<QWidget*>(
            ToQString(std::string("CX_") + KindTab(kindTab).prefix + "_Panel"));
        return kindPanel ? kindPanel : panel;
    });
    BuildTabMenu();
    // FormCreate runs after every control and connection exists; the assignments below read
    // TempPath only after it has run.
    FormCreate();
    SimilarPapers->ReportFile = TempPath + SimilarReportFileName;
    KjcxForm->ReportFolder = TempPath;
    // The save dialogs start in the report folder, or the folder chosen last.
    KjcxForm->SaveFolder = &Saver->SaveFolder;
    // All three pages hold a pointer to the same string rather than a copy, so a folder chosen in
    // one page's save dialog is where the next one starts; Saver must stay alive as long as the
    // pages use it.
    Novelty->SaveFolder = &Saver->SaveFolder;
    SimilarPapers->SaveFolder = &Saver->SaveFolder;
    Novelty->TempPath = TempPath;
    // The speed test timer starts last, once the form is fully built.
    TimeTestSpeed->SetEnabled(true);
}

void TMainForm::TimeTestSpeedTimer() {
    // A test that cannot start now is tried again after the same interval.
    if (speedTest_->StartSpeedTest(SpeedProbeName))
        TimeTestSpeed->SetEnabled(false);
}

void TMainForm::BuildBanner() {
    BannerRzPanel = Panel("BannerRzPanel", this);
    BannerRzPanel->setAttribute(Qt::WA_StyledBackground);
    // The banner's height is fixed once, to the value the home page's rule gives.
    BannerRzPanel->setFixedHeight(PageSwitchRuleFor(PageHome).bannerHeight);
    auto* banner = new QVBoxLayout(BannerRzPanel);
    banner->setContentsMargins(0, 0, 0, 0);
    banner->setSpacing(0);
    banner->addWidget(BuildTitleRow());
    banner->addWidget(BuildPageButtons());
    banner->addWidget(BuildHintRow(), 1);
}

// The title row: logo, caption, version, mail, the links and the window
// buttons. A drag on its text moves the window.
QFrame* TMainForm::BuildTitleRow() {
    TopCapRzPanel = Panel("TopCapRzPanel", BannerRzPanel);
    // 31 pixels, with top margin 2 and bottom margin 0 around the row's widgets.
    TopCapRzPanel->setFixedHeight(31);
    auto* cap = new QHBoxLayout(TopCapRzPanel);
    cap->setContentsMargins(8, 2, 4, 0);
    cap->setSpacing(6);
    auto* logo = new QLabel(TopCapRzPanel);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(LogoPicture(22));
    CaptionRzPanel = TextLabel("CaptionRzPanel", ProductName, TopCapRzPanel);
    VersionRzPanel = TextLabel("VersionRzPanel", "V5.0", TopCapRzPanel);
    VersionRzPanel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    RzPMail = TextLabel("RzPMail", "", TopCapRzPanel);
    cap->addWidget(logo);
    cap->addWidget(CaptionRzPanel);
    cap->addWidget(VersionRzPanel);
    // The mail label has the only stretch, so it takes the spare width and pushes the links and
    // window buttons to the right end.
    cap->addWidget(RzPMail, 1);
    cap->addWidget(BuildTitleLinks());
    cap->addWidget(BuildWindowButtons());

    // The casts give the initializer list a single element type. Only the row and its text parts
    // get the filter, so clicks on the links and window buttons are not taken as drags.
    for (QWidget* titlePart :
         {static_cast<QWidget*>(TopCapRzPanel), static_cast<QWidget*>(CaptionRzPanel),
          static_cast<QWidget*>(VersionRzPanel), static_cast<QWidget*>(RzPMail),
          static_cast<QWidget*>(logo)})
        titlePart->installEventFilter(this);
    return TopCapRzPanel;
}

// "帮助", "设置" and "反馈" of the title row.
QFrame* TMainForm::BuildTitleLinks() {
    ExtMemuRzPanel = Panel("ExtMemuRzPanel", TopCapRzPanel);
    auto* links = new QHBoxLayout(ExtMemuRzPanel);
    links->setContentsMargins(0, 0, 8, 0);
    links->setSpacing(10);
    HelpRzURLLabel = LinkLabel("HelpRzURLLabel", "帮助", "#ffffff", ExtMemuRzPanel);
    systemSetRzURLLabel = LinkLabel("systemSetRzURLLabel", "设置", "#ffffff", ExtMemuRzPanel);
    feedBackURLLabel = LinkLabel("feedBackURLLabel", "反馈", "#ffffff", ExtMemuRzPanel);
    for (QLabel* link : {HelpRzURLLabel, systemSetRzURLLabel, feedBackURLLabel})
        links->addWidget(link);
    return ExtMemuRzPanel;
}

// The menu button and the window's own minimise, maximise, restore and close.
QFrame* TMainForm::BuildWindowButtons() {
    SysBtnRzPanel = Panel("SysBtnRzPanel", TopCapRzPanel);
    auto* buttons = new QHBoxLayout(SysBtnRzPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    menuBtn = WindowButtonOf("menuBtn", "菜单", WindowButton::Menu, SysBtnRzPanel);
    minBtn = WindowButtonOf("minBtn", "最小化", WindowButton::Minimise, SysBtnRzPanel);
    nomalBtn = WindowButtonOf("nomalBtn", "最大化", WindowButton::Maximise, SysBtnRzPanel);
    maxBtn = WindowButtonOf("maxBtn", "向下还原", WindowButton::Restore, SysBtnRzPanel);
    closeBtn = WindowButtonOf("closeBtn", "关闭", WindowButton::Close, SysBtnRzPanel);
    // The row shows these left to right in this order.
    for (QToolButton* button : {menuBtn, minBtn, nomalBtn, maxBtn, closeBtn})
        buttons->addWidget(button);
    // The window starts restored.
    maxBtn->hide();
    return SysBtnRzPanel;
}

// One button for each main page.
QFrame* TMainForm::BuildPageButtons() {
    TopTabRzPanel = Panel("TopTabRzPanel", BannerRzPanel);
    // 75 = 4 top margin + 68 button height + 3 bottom margin, as set in PageButtonOf.
    TopTabRzPanel->setFixedHeight(75);
    auto* tabs = new QHBoxLayout(TopTabRzPanel);
    tabs->setContentsMargins(12, 4, 12, 3);
    tabs->setSpacing(4);
    HomeTBtn = PageButtonOf(PageHome, TopTabRzPanel);
    ChuangxinTBtn = PageButtonOf(PageReports, TopTabRzPanel);
    lunwenTBtn = PageButtonOf(PageSimilarPapers, TopTabRzPanel);
    NewsTBtn = PageButtonOf(PageNews, TopTabRzPanel);
    ChaxinTBtn = PageButtonOf(PageNoveltyReport, TopTabRzPanel);
    SouSuoTBtn = PageButtonOf(PageAcademic, TopTabRzPanel);
    GuanZhuTbtn = PageButtonOf(PageWatch, TopTabRzPanel);
    for (QToolButton* button :
         {HomeTBtn, ChuangxinTBtn, lunwenTBtn, NewsTBtn, ChaxinTBtn, SouSuoTBtn, GuanZhuTbtn})
        tabs->addWidget(button);
    // The trailing stretch keeps the page buttons packed at the left.
    tabs->addStretch(1);
    return TopTabRzPanel;
}

// The row under the page buttons, with the preview pane's switch.
QFrame* TMainForm::BuildHintRow() {
    HintRzPanel = Panel("HintRzPanel", BannerRzPanel);
    auto* hint = new QHBoxLayout(HintRzPanel);
    hint->setContentsMargins(0, 0, 5, 2);
    hint->addStretch(1);
    BmpBTN_Cross = new QToolButton(HintRzPanel);
    BmpBTN_Cross->setObjectName(QStringLiteral("BmpBTN_Cross"));
    BmpBTN_Cross->setText(ToQString("显示/隐藏预览面板"));
    BmpBTN_Cross->setIcon(WindowButtonIcon(WindowButton::Panel));
    BmpBTN_Cross->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The preview switch starts hidden.
    BmpBTN_Cross->hide();
    hint->addWidget(BmpBTN_Cross, 0, Qt::AlignVCenter);
    return HintRzPanel;
}

void TMainForm::BuildPages() {
    RzPageControl = new QStackedWidget(this);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    // Stack indexes follow the order of addWidget: home 0, reports 1, then similar papers 2,
    // kjdtWebBrowser 3, KjcxForm 4, Novelty 5, wb_academic 6 and WatchPage 7. Anything that picks
    // a page by stack index depends on this order.
    RzPageControl->addWidget(BuildHomePage());
    RzPageControl->addWidget(BuildReportsPage());
    SimilarPapers = new SimilarPaperPage;
    kjdtWebBrowser = NamedBrowser("kjdtWebBrowser");
    KjcxForm = new NoveltyFormPage;
    Novelty = new NoveltyWizardPage;
    wb_academic = NamedBrowser("wb_academic");
    WatchPage = new WatchList;
    // The pointers have different types, so the list's element type is spelled out.
    for (QWidget* page : std::initializer_list<QWidget*>{SimilarPapers, kjdtWebBrowser, KjcxForm,
                                                         Novelty, wb_academic, WatchPage})
        RzPageControl->addWidget(page);
}

// Home: what the product does, and the signed-in account.
QWidget* TMainForm::BuildHomePage() {
    auto* home = new QWidget;
    auto* homeLayout = new QHBoxLayout(home);
    homeLayout->setContentsMargins(8, 8, 8, 6);
    homeLayout->setSpacing(8);
    // The left column must be built first: it creates HomePanelsBox, whose NewsAndHelp
    // BuildAccountPanel places in the right column.
    QWidget* left = BuildHomeColumn(home);
    BuildAccountPanel(home);
    // The grids keep the rows they show; a window too low for all of them
    // scrolls the column.
    auto* leftScroll = new QScrollArea(home);
    leftScroll->setObjectName(QStringLiteral("HomeLeftScroll"));
    leftScroll->setWidget(left);
    // A resizable widget takes the scroll area's width; with the horizontal bar off, only vertical
    // scrolling remains.
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    homeLayout->addWidget(leftScroll, 1);
    // The right panel has a fixed width of 250 and no stretch, so the scroll area gets all
    // remaining width.
    homeLayout->addWidget(HomeRightPanel);
    return home;
}

// The home page's left column: the descriptions with their buttons to the
// pages, the report history and the home lists.
QFrame* TMainForm::BuildHomeColumn(QWidget* home) {
    QFrame* left = Panel("HomeLeftPanel", home);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(18, 16, 18, 16);
    leftLayout->setSpacing(10);
    descTitlePanel = TextLabel("descTitlePanel", "", left);
    dDescRzPanel = TextLabel("dDescRzPanel", "", left);
    dDescRzPanel->setWordWrap(true);
    lwdescRzPanel = TextLabel("lwdescRzPanel", "", left);
    lwdescRzPanel->setWordWrap(true);
    kjdescRzPanel = TextLabel("kjdescRzPanel", "", left);
    kjdescRzPanel->setWordWrap(true);
    descBtnRzPanel = new DescButtonStrip(left);
    leftLayout->addWidget(descTitlePanel);
    leftLayout->addWidget(dDescRzPanel);
    leftLayout->addWidget(lwdescRzPanel);
    leftLayout->addWidget(kjdescRzPanel);
    leftLayout->addWidget(descBtnRzPanel);
    Repor_list = new ReportHistoryGrid;
    // The history group and the home lists each have stretch 1, so they share the column's extra
    // height equally.
    leftLayout->addWidget(ReportHistoryGroup(Repor_list, left), 1);
    HomePanelsBox = new HomePanels(left);
    leftLayout->addWidget(HomePanelsBox, 1);
    // The description buttons use the same handlers as the page buttons for the reports, similar
    // papers and novelty pages.
    connect(descBtnRzPanel->toCXRzBtn, &QPushButton::clicked, this,
            SafeSlot("toCXRzBtn", [this] { ChuangxinTBtnClick(); }));
    connect(descBtnRzPanel->toLWRzBtn, &QPushButton::clicked, this,
            SafeSlot("toLWRzBtn", [this] { lunwenTBtnClick(); }));
    connect(descBtnRzPanel->toKJRzBtn, &QPushButton::clicked, this,
            SafeSlot("toKJRzBtn", [this] { ChaxinTBtnClick(); }));
    return left;
}

// The home page's right column: the account, the news and the help.
void TMainForm::BuildAccountPanel(QWidget* home) {
    HomeRightPanel = Panel("HomeRightPanel", home);
    HomeRightPanel->setFixedWidth(250);
    auto* rightLayout = new QVBoxLayout(HomeRightPanel);
    rightLayout->setContentsMargins(14, 16, 14, 16);
    rightLayout->setSpacing(8);
    rightLayout->addWidget(TextLabel("AccountTitle", "账户信息", HomeRightPanel));
    SysUserNameRzLabel = TextLabel("SysUserNameRzLabel", "用户名称：", HomeRightPanel);
    SysUnitNameRzLabel = TextLabel("SysUnitNameRzLabel", "单位名称：", HomeRightPanel);
    SysUnitAddRzLabel = TextLabel("SysUnitAddRzLabel", "单位地址：", HomeRightPanel);
    SysRegDateRzLabel = TextLabel("SysRegDateRzLabel", "注册日期：", HomeRightPanel);
    for (QLabel* label :
         {SysUserNameRzLabel, SysUnitNameRzLabel, SysUnitAddRzLabel, SysRegDateRzLabel}) {
        label->setWordWrap(true);
        rightLayout->addWidget(label);
    }
    // addWidget moves NewsAndHelp out of HomePanelsBox into this column, where it takes the spare
    // height.
    rightLayout->addWidget(HomePanelsBox->NewsAndHelp, 1);
}

// Reports: the kind tabs over the report tabs.
QWidget* TMainForm::BuildReportsPage() {
    auto* reports = new QWidget;
    auto* reportsLayout = new QVBoxLayout(reports);
    reportsLayout->setContentsMargins(6, 6, 6, 0);
    reportsLayout->setSpacing(0);
    CXClassTab = new QTabBar(reports);
    CXClassTab->setObjectName(QStringLiteral("CXClassTab"));
    // The kind tabs get indexes 0 to 5 in this order, and currentChanged passes that index to
    // ShowKindTipPage.
    for (const char* kind : {"机构", "人物", "主题", "基金", "学科", "综合"})
        CXClassTab->addTab(ToQString(kind));
    PgCtrMain = new QTabWidget(reports);
    PgCtrMain->setObjectName(QStringLiteral("PgCtrMain"));
    PgCtrMain->setDocumentMode(true);
    TabFixedMain = new QWidget;
    TabFixedMain->setObjectName(QStringLiteral("TabFixedMain"));
    TabFixedMain->setProperty("tag", 0);
    PgCtrMain->addTab(TabFixedMain, ToQString("报告"));
    // wbMain_ is not placed in any layout here.
    wbMain_ = new WebBrowser;
    wbMain_->setObjectName(QStringLiteral("WbMain"));
    reportsLayout->addWidget(CXClassTab);
    reportsLayout->addWidget(PgCtrMain, 1);
    return reports;
}

void TMainForm::BuildLowerPane() {
    LowerPane = new QWidget(this);
    LowerPane->setObjectName(QStringLiteral("LowerPane"));
    auto* layout = new QVBoxLayout(LowerPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnl1 = Panel("pnl1", LowerPane);
    pnl1->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(TextLabel("ProcessTitle", "报告进程", pnl1));
    CompletionHint = new CompletionBar(
        "CompletionHint", [this] { return core_->LastRptFile.Get(); }, pnl1);
    CompletionHint->OnDismissed = [this] {
        // A bar with nothing left to say goes with its line.
        if (HintBarOnly())
            SetLowerPaneShown(false);
    };
    // The bar's labels are also reachable under these form-level names.
    CompletionHintText = CompletionHint->Text;
    RzURLLabel3 = CompletionHint->OpenLink;
    RzURLLabel4 = CompletionHint->FolderLink;
    RzURLLabel5 = CompletionHint->DismissLink;
    bar->addWidget(CompletionHint);
    bar->addStretch(1);
    hideBtn = new QToolButton(pnl1);
    hideBtn->setObjectName(QStringLiteral("hideBtn"));
    hideBtn->setText(ToQString("关闭提示"));
    hideBtn->setAutoRaise(true);
    bar->addWidget(hideBtn);
    layout->addWidget(pnl1);

    InfoPane = new QWidget(LowerPane);
    InfoPane->setObjectName(QStringLiteral("InfoPane"));
    auto* infoLayout = new QVBoxLayout(InfoPane);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);
    // The tabs stay above the stack whatever it shows: a click on one brings
    // its memo over the process pane.
    InfoTabControl = new QTabBar(InfoPane);
    InfoTabControl->setObjectName(QStringLiteral("InfoTabControl"));
    InfoTabControl->setDocumentMode(true);
    InfoTabControl->setExpanding(false);
    // Each tab is inserted at its MemoTab value, so a tab's index and its enum value are the same;
    // MemoTabAt relies on this.
    InfoTabControl->insertTab(static_cast<int>(MemoTab::Info), ToQString("信息"));
    InfoTabControl->insertTab(static_cast<int>(MemoTab::Express), ToQString("检索式"));
    infoLayout->addWidget(InfoTabControl);
    LowerStack = new QStackedWidget(InfoPane);
    LowerStack->setObjectName(QStringLiteral("LowerStack"));
    // Stack order: process grid 0, InfoMemo 1, ExpressMemo 2.
    ScrollB_Process = new QTableView(LowerStack);
    ScrollB_Process->setObjectName(QStringLiteral("ScrollB_Process"));
    // The model shows the core's AdvStringGrid1, so the grid's rows come from the core rather than
    // from this form.
    gridModel_ = new ProcessGridModel(core_->AdvStringGrid1, this);
    ScrollB_Process->setModel(gridModel_);
    ScrollB_Process->verticalHeader()->hide();
    // Whole rows are selected, and cells cannot be edited.
    ScrollB_Process->setSelectionBehavior(QAbstractItemView::SelectRows);
    ScrollB_Process->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Called once the view has its model.
    FitProcessGridTitleColumn();
    InfoMemo = new QPlainTextEdit(LowerStack);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    ExpressMemo = new QPlainTextEdit(LowerStack);
    ExpressMemo->setObjectName(QStringLiteral("ExpressMemo"));
    // Every report adds its lines; a read-only memo keeps no undo steps of
    // them, so a long batch does not hold a second record of each line.
    for (QPlainTextEdit* memo : {InfoMemo, ExpressMemo}) {
        memo->setReadOnly(true);
        memo->setUndoRedoEnabled(false);
    }
    LowerStack->addWidget(ScrollB_Process);
    LowerStack->addWidget(InfoMemo);
    LowerStack->addWidget(ExpressMemo);
    infoLayout->addWidget(LowerStack, 1);
    layout->addWidget(InfoPane, 1);
}

void TMainForm::BuildStatusBar() {
    QFrame* bar = Panel("StatusBar", this);
    bar->setAttribute(Qt::WA_StyledBackground);
    // At 24 pixels high with 2-pixel margins, 20 pixels remain: enough for the 16-pixel glyph and
    // the progress bars, which are at most 14 high.
    bar->setFixedHeight(24);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    RzGlyphStatus = new QLabel(bar);
    RzGlyphStatus->setObjectName(QStringLiteral("RzGlyphStatus"));
    RzGlyphStatus->setFixedSize(16, 16);
    RzGlyphStatus->installEventFilter(this);
    RzStatusPane = new StatusPane("RzStatusPane", bar);
    // A fixed 500-pixel width means a longer status text is drawn cut with "…", and StatusPane
    // puts the whole text in the tooltip.
    RzStatusPane->setFixedWidth(500);
    RzProgressStatus = new QProgressBar(bar);
    RzProgressStatus->setObjectName(QStringLiteral("RzProgressStatus"));
    RzProgressStatus->setFixedWidth(180);
    RzProgressStatus->setMaximumHeight(14);
    // Both progress bars start hidden.
    RzProgressStatus->hide();
    rzStatus = new QProgressBar(bar);
    rzStatus->setObjectName(QStringLiteral("rzStatus"));
    rzStatus->setFixedWidth(120);
    rzStatus->setMaximumHeight(14);
    rzStatus->hide();
    // The report-type glyph stays hidden; its menu is reached from code.
    BtnRptType = new ReportTypeGlyph(bar);
    BtnRptType->hide();
    BtnFeedback = new QToolButton(bar);
    BtnFeedback->setObjectName(QStringLiteral("BtnFeedback"));
    BtnFeedback->setText(ToQString("反馈"));
    BtnFeedback->setAutoRaise(true);
    ExtSetBtn = new QToolButton(bar);
    ExtSetBtn->setObjectName(QStringLiteral("ExtSetBtn"));
    ExtSetBtn->setText(ToQString("设置"));
    ExtSetBtn->setToolTip(ToQString("设置系统参数"));
    ExtSetBtn->setAutoRaise(true);
    ExtSetBtnMenu = new QToolButton(bar);
    ExtSetBtnMenu->setObjectName(QStringLiteral("ExtSetBtnMenu"));
    ExtSetBtnMenu->setText(ToQString("扩展"));
    ExtSetBtnMenu->setToolTip(ToQString("设置报告扩展"));
    ExtSetBtnMenu->setAutoRaise(true);
    // InstantPopup opens PpSet as soon as the button is pressed; the button has no click action of
    // its own.
    ExtSetBtnMenu->setPopupMode(QToolButton::InstantPopup);
    PpSet = new ExtensionOptionsMenu(ExtSetBtnMenu);
    ExtSetBtnMenu->setMenu(PpSet);
    layout->addWidget(RzGlyphStatus);
    layout->addWidget(RzStatusPane);
    layout->addWidget(RzProgressStatus);
    layout->addWidget(rzStatus);
    // The stretch pushes the last three buttons to the right end, in the order they are added.
    layout->addStretch(1);
    layout->addWidget(ExtSetBtnMenu);
    layout->addWidget(ExtSetBtn);
    layout->addWidget(BtnFeedback);
    // The cast holds because the constructor gave this form a QVBoxLayout as its root.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(bar);
}

void TMainForm::BuildMenu() {
    struct Item {
        const char* name;
        const char* caption;
        const char* submenu; // nullptr: the menu itself
        bool available;      // false: its dialog is not part of the client yet
    };
    // The menu follows the order of Items. Only the last submenu is remembered, so entries sharing
    // a submenu must be adjacent: the three "操作" entries share one submenu, but another "操作"
    // placed after a different entry would open a second one. Entries without a submenu go on the
    // menu itself.
    static constexpr Item Items[] = {
        {"N1", "设置(&O)", nullptr, true},
        {"N18", "创新报告日志", "日志(&L)", true},
        {"N13", "报告比较", "操作", true},
        {"Excel1", "导出Excel", "操作", true},
        {"KjcxForm1", "辅助查新表单", "操作", true},
        {"N5", "我的账户", nullptr, true},
        {"N7", "在线求助", "帮助(&H)", true},
        {"F1", "问题反馈(&F)", nullptr, true},
        {"U1", "用户论坛(&U)", nullptr, true},
        {"KORIMW1", "KORIM官方网站(&W)", nullptr, true},
        {"C1", "检测新版本(&C)  ...", nullptr, true},
        {"A1", "关于(&A) ...", nullptr, true},
    };
    OpPopupMenu = new QMenu(this);
    OpPopupMenu->setObjectName(QStringLiteral("OpPopupMenu"));
    QMenu* lastSubmenu = nullptr;
    const char* lastSubmenuName = nullptr;
    for (const Item& item : Items) {
        QMenu* target = OpPopupMenu;
        if (item.submenu) {
            // The names are compared by content, not by pointer.
            if (!lastSubmenuName || std::string_view(lastSubmenuName) != item.submenu) {
                lastSubmenu = OpPopupMenu->addMenu(ToQString(item.submenu));
                lastSubmenuName = item.submenu;
            }
            target = lastSubmenu;
        }
        QAction* action = target->addAction(ToQString(item.caption));
        action->setObjectName(QLatin1String(item.name));
        // Any entry marked unavailable is shown greyed out.
        action->setEnabled(item.available);
    }
}

QAction* TMainForm::MenuItem(const char* name) const {
    // findChild searches recursively, so it also finds actions inside submenus; it returns null
    // for a name that is not in Items.
    return OpPopupMenu->findChild<QAction*>(QLatin1String(name));
}

void TMainForm::OnClick(QToolButton* button, const char* where, void (TMainForm::*handler)()) {
    // Each handler runs inside SafeSlot under the label `where`, and is called through the member
    // pointer on this form.
    connect(button, &QToolButton::clicked, this,
            SafeSlot(where, [this, handler] { (this->*handler)(); }));
}

void TMainForm::OnMenuItem(const char* name, void (TMainForm::*handler)()) {
    connect(MenuItem(name), &QAction::triggered, this,
            SafeSlot(name, [this, handler] { (this->*handler)(); }));
}

void TMainForm::ConnectControls() {
    ConnectPageButtons();
    ConnectNoveltyPages();
    ConnectWatchList();
    ConnectWindowButtons();
    ConnectMenu();
    ConnectLowerPane();
    ConnectTimers();
}

void TMainForm::ConnectPageButtons() {
    OnClick(HomeTBtn, "HomeTBtn", &TMainForm::HomeTBtnClick);
    OnClick(ChuangxinTBtn, "ChuangxinTBtn", &TMainForm::ChuangxinTBtnClick);
    OnClick(lunwenTBtn, "lunwenTBtn", &TMainForm::lunwenTBtnClick);
    OnClick(NewsTBtn, "NewsTBtn", &TMainForm::NewsTBtnClick);
    OnClick(SouSuoTBtn, "SouSuoTBtn", &TMainForm::act_academicExecute);
    OnClick(ChaxinTBtn, "ChaxinTBtn", &TMainForm::ChaxinTBtnClick);
    // The watch list is refreshed before its page is shown.
    connect(GuanZhuTbtn, &QToolButton::clicked, this, SafeSlot("GuanZhuTbtn", [this] {
                WatchPage->act_MyReportExecute();
                SwitchMainPage(PageWatch);
            }));
}

// The novelty wizard and form reach the window's settings, lower pane and
// report history through these.
void TMainForm::ConnectNoveltyPages() {
    Novelty->OpenSettings = [this](int page) { OpenSettingsDialog(page); };
    // Hiding the pane leaves the selected memo tab unchanged; only showing it brings the
    // search-expression memo forward.
    Novelty->ShowExpressionPane = [this](bool shown) {
        SetLowerPaneShown(shown);
        if (shown)
            ShowMemoTab(MemoTab::Express);
    };
    Novelty->BeforeReport = [this] {
        // Before each report, the completion hint is closed just as a click on "关闭提示" would close
        // it, and the info memo is brought forward.
        hideBtnClick();
        ShowMemoTab(MemoTab::Info);
    };
    // The novelty page tells its report's end on the page; the home page's
    // list gets the file, and a user elsewhere hears of it in the corner.
    Novelty->OnReportEnded = [this](const TCreatRPtKjcxWord& report) {
        // A failed report neither updates the history nor raises a popup.
        if (!report.Succeeded())
            return;
        Repor_list->ShowReportHistory();
        // The corner popup appears only when the user is on a different page, since the novelty
        // page reports the end itself.
        if (CurrentPage() != PageNoveltyReport)
            ShowPopupMessage("查新报告[" + report.OutputFile() + "]生成完毕!");
    };
    // A novelty report shows its progress lines in the lower pane, beside the page.
    KjcxForm->ShowInfoPane = [this] {
        // The pane is opened only when it is hidden or shows only the hint bar, and only then are
        // the splitter's shares reset; a pane that is already open keeps its sizes.
        if (!LowerPaneShown() || HintBarOnly()) {
            LowerPane->setVisible(true);
            InfoPane->setVisible(true);
            // QSplitter scales the sizes {1, 1} to the available height, which gives equal halves.
            RzSplitter->setSizes({1, 1});
        }
        ShowMemoTab(MemoTab::Info);
    };
}

void TMainForm::ConnectWatchList() {
    // The viewer is fetched each time the watch list asks, not once here.
    WatchPage->ReportViewer = [this] { return ReportViewer(); };
    HomePanelsBox->SetWatchPageOpener([this](const std::string& caption, const std::string& text) {
        WatchPage->act_MyReportExecute();
        SwitchMainPage(PageWatch);
        // For a caption that matches no watch kind, the page still switches but no detail opens.
        if (const WatchKind* kind = WatchKindOfCaption(caption))
            WatchPage->OpenWatchDetail(caption, text, kind->Digit);
    });
}

// The window buttons, the title row's links and the status bar's feedback.
void TMainForm::ConnectWindowButtons() {
    OnClick(minBtn, "minBtn", &TMainForm::minBtnClick);
    OnClick(closeBtn, "closeBtn", &TMainForm::closeBtnClick);
    OnClick(nomalBtn, "nomalBtn", &TMainForm::nomalBtnClick);
    OnClick(maxBtn, "maxBtn", &TMainForm::maxBtnClick);
    OnClick(menuBtn, "menuBtn", &TMainForm::menuBtnClick);
    OnClick(BmpBTN_Cross, "BmpBTN_Cross", &TMainForm::BmpBTN_CrossClick);

    connect(HelpRzURLLabel, &QLabel::linkActivated, this,
            SafeSlot("HelpRzURLLabel", [this](const QString&) { N7Click(); }));
    connect(systemSetRzURLLabel, &QLabel::linkActivated, this,
            SafeSlot("systemSetRzURLLabel", [this] { OpenSettingsDialog(); }));
    connect(feedBackURLLabel, &QLabel::linkActivated, this,
            SafeSlot("feedBackURLLabel", [this] { OpenFeedbackDialog(); }));
    connect(BtnFeedback, &QToolButton::clicked, this,
            SafeSlot("BtnFeedback", [this] { OpenFeedbackDialog(); }));
    connect(ExtSetBtn, &QToolButton::clicked, this,
            SafeSlot("ExtSetBtn", [this] { OpenSettingsDialog(); }));
}

void TMainForm::ConnectMenu() {
    OnMenuItem("N7", &TMainForm::N7Click);
    OnMenuItem("U1", &TMainForm::U1Click);
    OnMenuItem("KORIMW1", &TMainForm::KORIMW1Click);
    OnMenuItem("C1", &TMainForm::C1Click);
    OnMenuItem("N13", &TMainForm::N13Click);
    OnMenuItem("Excel1", &TMainForm::Excel2Click);
    OnMenuItem("N18", &TMainForm::N18Click);
    connect(MenuItem("KjcxForm1"), &QAction::triggered, this,
            SafeSlot("KjcxForm1", [this] { SwitchMainPage(PageNoveltyStart); }));
    OnMenuItem("N5", &TMainForm::OpenAccountDialog);
    OnMenuItem("A1", &TMainForm::OpenAboutDialog);
    connect(MenuItem("N1"), &QAction::triggered, this,
            SafeSlot("N1", [this] { OpenSettingsDialog(); }));
    connect(MenuItem("F1"), &QAction::triggered, this,
            SafeSlot("F1", [this] { OpenFeedbackDialog(); }));
}

void TMainForm::ConnectLowerPane() {
    OnClick(hideBtn, "hideBtn", &TMainForm::hideBtnClick);
    // With a custom policy the memo emits a request with the click position, in its own
    // coordinates, instead of showing its built-in menu.
    InfoMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(InfoMemo, &QPlainTextEdit::customContextMenuRequested, this,
            SafeSlot("InfoMemo", [this](const QPoint& at) { infoPMenuPopup(at); }));
    // A click on a tab brings its memo to the front, also on the tab already
    // selected while the process pane covers its memo.
    const auto showAt = [this](int index) {
        if (const std::optional<MemoTab> tab = MemoTabAt(index))
            ShowMemoTab(*tab);
    };
    // tabBarClicked is emitted on a mouse press, with -1 beside the tabs, and covers a click on
    // the tab already selected. currentChanged covers changes made from the keyboard or from code.
    connect(InfoTabControl, &QTabBar::tabBarClicked, this, SafeSlot("InfoTabControl", showAt));
    connect(InfoTabControl, &QTabBar::currentChanged, this, SafeSlot("InfoTabControl", showAt));
    connect(CXClassTab, &QTabBar::currentChanged, this,
            SafeSlot("CXClassTab", [this](int kind) { ShowKindTipPage(kind); }));
}

void TMainForm::ConnectTimers() {
    runsEnded_->OnTimer = [this](TTimer& timer) {
        // On each 100-ms tick, closing keeps waiting while reports are still running and less than
        // RunsEndLimitMs has passed since runsStopped_. It goes ahead as soon as no reports run or
        // the limit is reached.
        if (core_->RunningReports() > 0 && GetTickCount() - runsStopped_ < RunsEndLimitMs)
            return;
        timer.SetEnabled(false);
        // When the limit has passed with reports still running, the failure is recorded and the
        // close goes ahead anyway.
        if (core_->RunningReports() > 0)
            ReportFailure("关闭：报告线程未在限定时间内结束");
        FinishClose();
        // closing_ is set before close(), so the close that follows finds it already set.
        closing_ = true;
        close();
        // The window is hidden already: its close ends no loop by itself.
        QuitApplication();
    };
    // The test runs unseen: its outcome goes to the service, or to the trace.
    TimeTestSpeed->OnTimer = [this](TTimer&) { TimeTestSpeedTimer(); };
    runOnDosTimer->OnTimer = [this](TTimer& timer) {
        // The timer stops itself before RunBatch, so the batch starts once, 5000 ms after the
        // timer is enabled.
        timer.SetEnabled(false);
        RunBatch();
    };
    // Fires once after the start; the tips have nothing more to do yet.
    tmr_Tip->OnTimer = [](TTimer& timer) { timer.SetEnabled(false); };
}

} // namespace korim
