#pragma once
// The main window: the Qt face of the core's main window (MainWindow.h). It
// draws its own title area (banner with caption, window buttons, menu button
// and page buttons), holds the main pages, the report tabs with their browser,
// the lower pane (process grid, memo tabs, completion hint) and the status bar.
#include "app/batch/BatchRunner.h"
#include "app/compare/CompareList.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/reports/ReportTabs.h"
#include "app/window/StartupWindow.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QAction;

namespace korim {

class CompletionBar;
class CornerPopup;
class DescButtonStrip;
class ExtensionOptionsMenu;
class HomePanels;
class NoveltyFormPage;
class NoveltyWizardPage;
class ProcessGridModel;
class SimilarPaperPage;
class SpeedTest;
class StatusPane;
class ReportHistoryGrid;
class ReportTypeGlyph;
class TFMINI;
class TFMyReport;
class TlogForm;
struct LoggedSearch;
class TTimer;
class WatchList;
class WebBrowser;
enum class DragEdge;

// The tabs of the lower pane's InfoTabControl: the information memo and the
// expression memo.
enum class MemoTab { Info = 0, Express = 1 };

class TMainForm : public QWidget,
                  public MainWindowUi,
                  public ReportSavingHost,
                  public ReportTabsHost,
                  public ReportLaunchHost,
                  public CompareListHost,
                  public BatchRunnerHost,
                  public StartupWindow {
    Q_OBJECT
public:
    // Creates the window hidden (FormCreate) as the display side of the
    // process's main window.
    TMainForm();
    ~TMainForm() override;

    // --- fields of the frame ---
    std::string ExePath;   // program folder, trailing "/"
    std::string TempPath;  // ExePath + "projtemp/"
    std::string EmptyPage; // TempPath + "Empty.html"
    // The tabs' states are the core's (MainWindow::TabStateList).
    THashedStringList TabFileList; // tab tag "=" report file
    bool PreviewPaneShown = false;
    bool InputLayoutSuspended = false;
    bool FeedbackOffer = false;
    int StartWidth = 0; // the width SetWindowSize chose

    // --- frame operations ---
    void LoadSettings();
    // 0: the version; 1: a running report's text; 2: an extension hint.
    void SetStatusMode(int mode, const std::string& text = {}) override;
    void SetWindowSize();
    // The one-time initialisation; runs its body once, at the first layout of
    // the banner's hint panel (or when called, in batch mode).
    void HintRzPanelResize(bool postUsageLog = true);
    bool Initialised() const { return initialised_; }
    void ANewtabExecute() override;
    void ReleaseTab(const std::string& tag) override;

    // --- chrome and navigation ---
    void SwitchMainPage(int page) override;
    int CurrentPage() const;
    void ShowKindTipPage(int kindTab) override;
    void LayoutMainWindow();
    void ShowProcessPane() override;
    // Selects the tab of InfoTabControl and brings its memo to the front,
    // over the process pane.
    void ShowMemoTab(MemoTab tab);
    void ToggleMaximised();
    void FreeWindowLists();
    bool LowerPaneShown() const;
    // The report tab's browser and tag ("" for the fixed tab).
    WebBrowser* WbMain() const override { return wbMain_; }
    std::string CurrentTabTag() const override;

    void HomeTBtnClick();
    void ChuangxinTBtnClick();
    void lunwenTBtnClick();
    void NewsTBtnClick();
    // The novelty page (the banner's button and the home page's "辅助查新").
    void ChaxinTBtnClick();
    void act_academicExecute();
    void minBtnClick();
    void closeBtnClick();
    void nomalBtnClick();
    void maxBtnClick();
    void menuBtnClick();
    void N7Click();
    void U1Click();
    void KORIMW1Click();
    void C1Click();
    void BmpBTN_CrossClick() override;
    void hideBtnClick();
    void InfoMemoChange();
    void RzURLLabel3Click();
    void RzURLLabel4Click();
    void RzURLLabel5Click();
    // A double click on the status glyph: pictures 1 and 2 (a report runs)
    // open the lower information pane on the report and novelty pages,
    // pictures 3 and 4 (an extension hint) the extension settings.
    void RzGlyphStatusDblClick();
    // --- dialogs (MainFormDialogs.cpp) ---
    // The settings dialog on the page given (SettingsPage), modally.
    void OpenSettingsDialog(int page = 0) override;
    void OpenAccountDialog();
    void OpenFeedbackDialog(bool forgotPassword = false);
    void OpenAboutDialog();
    // "创新报告日志": the search list, made once, not modal.
    void N18Click();
    // The logged search's inputs back on the reports page of its kind.
    void ReissueSearch(const LoggedSearch& search);
    // The watch-page viewer, made on first use.
    TFMyReport* ReportViewer();
    // The information memo's menu: its items work only on a memo with text.
    void infoPMenuPopup(const QPoint& at);
    void clearInfoNClick();
    // Saves the memo's lines as a text file the user names; an existing file
    // is replaced only when the user agrees.
    void saveInfoNClick();
    // The memo's text in the feedback form, with the report trouble ticked.
    void submitInfoNClick();
    // A drag of the window's edge: the new geometry after the sizing rule.
    void DragEdgeTo(DragEdge edge, const QRect& dragged);

    // --- the core's requests (MainWindowUi) ---
    bool IsReportTabActive(const std::string& tabTag) override;
    void LoadReportFile(const std::string& tabTag, const std::string& fileName) override;
    void WriteLiveDocument(const std::string& text) override;
    void ShowPopupMessage(const std::string& text) override;
    void BringProcessGridToFront() override;
    void FitProcessGridTitleColumn() override;
    void ProcessGridChanged() override;
    void ProgressChanged() override;
    // The end of a report: the line says so, and on the report page the pages
    // take the room back with only the pane's bar below them.
    void ShowCompletionHint(const std::string& text) override;
    void ShowFailureHint(const std::string& text) override;
    // A report starts: the line of the one before goes.
    void ClearCompletionHint() override;
    void EnableLaunchButtons(bool on) override;
    void ShowServiceTrouble(const std::string& text) override;
    // What the status bar says of the service while it cannot be reached.
    const std::string& ServiceTrouble() const { return serviceTrouble_; }

    // The report page's inputs and make buttons.
    ReportLauncher* Launcher = nullptr;
    // The report tabs with their runs.
    ReportTabs* Tabs = nullptr;
    // Saving the current report tab (the kinds' hidden save buttons).
    std::unique_ptr<ReportSaving> Saver;
    // "报告比较": an empty comparison window, modal.
    void N13Click();
    // "加入对比" and the comparison list it fills.
    void N10Click();
    // "报告比较" of the tab menu.
    void N11Click() { N13Click(); }
    // "导出Excel": the active saved report tab's figures.
    void Excel2Click();
    // The active tab's saved report file; "" when the tab holds no report,
    // or (saying so) when its report is being written or not saved yet.
    std::string SavedTabFile(const std::string& generatingText) override;

    // --- what the report saving and the comparison list use ---
    QTabWidget* ReportTabWidget() const override { return PgCtrMain; }
    std::string TabFile(const std::string& tag) const override;
    void SetTabFile(const std::string& tag, const std::string& file) override;
    std::string EmptyPageFile() const override { return EmptyPage; }
    std::string ScratchFolder() const override { return TempPath; }
    int CurrentKindTab() const override;
    std::string CurrentTabCaption() const override;
    std::string ProgramFolder() const override { return ExePath; }
    QWidget* DialogOwner() override { return this; }
    // --- what the batch run uses ---
    QObject* RunOwner() override { return this; }
    ReportLauncher& BatchLauncher() override { return *Launcher; }
    void DeleteWorkingFiles() override;
    // --- what the start-up does with the window (MainFormStartup.cpp) ---
    HomePanels* HomePage() const override { return HomePanelsBox; }
    void ShowHelpAndNews() override;
    void ShowAccountLabels() override;
    void StartInteractive() override;
    void StartBatch() override;
    // Shown: the lower pane takes the report area; hidden: the pages do.
    void SetLowerPaneShown(bool shown);
    // On the report page with a completion line: the pages take the room and
    // the lower pane keeps only its bar with the line.
    void ShowHintBar();
    // The lower pane shows only its bar.
    bool HintBarOnly() const;

    // --- what the report tabs and the launch use ---
    QWidget* FixedTab() const override { return TabFixedMain; }
    QTableView* ProcessGridView() const override { return ScrollB_Process; }
    ReportSaving& ReportSaver() override { return *Saver; }
    QTabBar* KindTabBar() const override { return CXClassTab; }
    void SetPreviewPaneShown(bool shown) override;
    void ShowLowerPaneBesidePages() override;

    // --- the home page and the watch list (MainFormHome.cpp) ---
    // The first display after sign-in: the window idle, the greeting, the
    // home grids filled.
    void tmrFromShowTimer();
    // Opens the mini portal once; the hidden batch window opens none.
    void tmrMINITimer();
    TFMINI* MiniPortal() const;
    // "加关注": the current kind's subject is added by the reports made next.
    void RzBmpB_MyreportClick();
    void PlaceReportButtons();
    void TimeTestSpeedTimer();
    SpeedTest& SpeedTester() { return *speedTest_; }

    int GlyphPicture() const { return glyphPicture_; }
    QAction* MenuItem(const char* name) const;
    CornerPopup* Popup() const { return popup_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // --- controls, by the names the rest of the client knows them by; tests
    // find them by their object names ---
    QFrame* BannerRzPanel;
    QFrame* TopCapRzPanel;
    QLabel* CaptionRzPanel;
    QLabel* VersionRzPanel;
    QFrame* ExtMemuRzPanel;
    QLabel* RzPMail;
    QFrame* SysBtnRzPanel;
    QToolButton* menuBtn;
    QToolButton* minBtn;
    QToolButton* nomalBtn;
    QToolButton* maxBtn;
    QToolButton* closeBtn;
    QLabel* HelpRzURLLabel;
    QLabel* systemSetRzURLLabel;
    QLabel* feedBackURLLabel;
    QFrame* TopTabRzPanel;
    QToolButton* HomeTBtn;
    QToolButton* ChuangxinTBtn;
    QToolButton* lunwenTBtn;
    QToolButton* NewsTBtn;
    QToolButton* ChaxinTBtn;
    QToolButton* SouSuoTBtn;
    QToolButton* GuanZhuTbtn;
    QFrame* HintRzPanel;
    QToolButton* BmpBTN_Cross;
    QMenu* OpPopupMenu;

    QSplitter* RzSplitter;
    QStackedWidget* RzPageControl;
    QLabel* descTitlePanel;
    QLabel* dDescRzPanel;
    QLabel* lwdescRzPanel;
    QLabel* kjdescRzPanel;
    DescButtonStrip* descBtnRzPanel;
    QFrame* HomeRightPanel;
    QLabel* SysUnitNameRzLabel;
    QLabel* SysUnitAddRzLabel;
    QLabel* SysUserNameRzLabel;
    QLabel* SysRegDateRzLabel;
    QTabBar* CXClassTab;
    QTabWidget* PgCtrMain;
    QWidget* TabFixedMain;
    SimilarPaperPage* SimilarPapers;
    NoveltyFormPage* KjcxForm;  // the novelty form, page PageNoveltyStart
    NoveltyWizardPage* Novelty; // the novelty wizard, page PageNoveltyReport
    WebBrowser* kjdtWebBrowser;
    HomePanels* HomePanelsBox;
    WatchList* WatchPage;
    WebBrowser* wb_academic;

    QWidget* LowerPane;
    QFrame* pnl1;
    QToolButton* hideBtn;
    CompletionBar* CompletionHint;
    QLabel* CompletionHintText;
    QLabel* RzURLLabel3;
    QLabel* RzURLLabel4;
    QLabel* RzURLLabel5;
    // Under the bar: the memos' tabs over the stack of the process pane and
    // the two memos; a bar left alone hides it whole.
    QWidget* InfoPane;
    QTabBar* InfoTabControl;
    QStackedWidget* LowerStack;
    QTableView* ScrollB_Process;
    QPlainTextEdit* InfoMemo;
    QPlainTextEdit* ExpressMemo;

    QLabel* RzGlyphStatus;
    StatusPane* RzStatusPane;
    QProgressBar* RzProgressStatus;
    QProgressBar* rzStatus;
    QToolButton* BtnFeedback;
    ReportTypeGlyph* BtnRptType;
    // "设置系统参数": the settings dialog.
    QToolButton* ExtSetBtn;
    // "设置报告扩展": the search-extension switches of PpSet.
    QToolButton* ExtSetBtnMenu;
    ExtensionOptionsMenu* PpSet;

    TTimer* tmrFromShow;
    TTimer* tmr_Tip;
    TTimer* tmrMINI;
    // The home page's report history.
    ReportHistoryGrid* Repor_list = nullptr;
    // The report tabs' pop-up menu: "新建窗口", "加入对比", "报告比较", "导出Excel".
    QMenu* TabPopupMenu = nullptr;
    CompareListPanel* Compare = nullptr;
    QMenu* infoPMenu = nullptr;
    QToolButton* RzBmpB_Myreport = nullptr;
    // "立即生成" in the report page's hint row: the "now" report
    // (act_SaveReport). Its place follows the window buttons: 253 across
    // while restored, half the report area less 200 while maximised;
    // `RZB_UnLine` stands 216 pixels to its right.
    QToolButton* RZB_Now_Report = nullptr;
    QToolButton* RZB_UnLine = nullptr;
    QLabel* lbl1 = nullptr;
    TTimer* runOnDosTimer;
    TTimer* TimeTestSpeed;

    void FormCreate();
    void BuildBanner();
    QFrame* BuildTitleRow();
    QFrame* BuildTitleLinks();
    QFrame* BuildWindowButtons();
    QFrame* BuildPageButtons();
    QFrame* BuildHintRow();
    void BuildPages();
    QWidget* BuildHomePage();
    QFrame* BuildHomeColumn(QWidget* home);
    void BuildAccountPanel(QWidget* home);
    QWidget* BuildReportsPage();
    void BuildLowerPane();
    void BuildStatusBar();
    void BuildMenu();
    void BuildTabMenu();
    void ConnectControls();
    void ConnectPageButtons();
    void ConnectNoveltyPages();
    void ConnectWatchList();
    void ConnectWindowButtons();
    void ConnectMenu();
    void ConnectLowerPane();
    void ConnectTimers();
    // A click of the button, or the menu item's trigger, runs the handler.
    void OnClick(QToolButton* button, const char* where, void (TMainForm::*handler)());
    void OnMenuItem(const char* name, void (TMainForm::*handler)());
    bool FormCloseQuery();
    void FinishClose();
    // This user's report pages of the program's page folder.
    void DeleteWorkingReports();
    void ShowGlyphPicture(int picture);
    void AppendInfoLine(const std::string& text);
    void SelectPageButton(int page);
    void StartDrag(QMouseEvent* event);
    void RunBatch();
    void ConnectHome();

    // The width of the left and right edges that size the window.
    static constexpr int EdgeGrip = 4;

    TlogForm* logForm_ = nullptr;
    TFMyReport* reportViewer_ = nullptr;
    QPointer<TFMINI> miniPortal_;
    std::shared_ptr<MainWindow> core_;
    std::unique_ptr<SpeedTest> speedTest_;
    // Lines queued from other threads reach the window only while it lives.
    std::shared_ptr<int> alive_;
    ProcessGridModel* gridModel_ = nullptr;
    WebBrowser* wbMain_ = nullptr;
    CornerPopup* popup_ = nullptr;
    StatusSinkToken infoSink_;
    int glyphPicture_ = 0;
    // What a double click on the glyph does; shown over any picture but 0.
    std::string glyphHint_;
    // Shown in the status bar, over the report's progress lines, until the
    // service answers again or another run starts.
    std::string serviceTrouble_;
    bool initialised_ = false;
    // This process's working folder, which the close deletes ("" : none).
    std::string processWorkFolder_;
    bool closing_ = false;
    // A forced close, its window hidden, waits for the stopped runs to end,
    // as long as this at most: their requests end with the stop, so the limit
    // is only the net for a thread that does not.
    static constexpr uint64_t RunsEndLimitMs = 30000;
    TTimer* runsEnded_ = nullptr;
    uint64_t runsStopped_ = 0;
    // A title or edge drag that the window system could not take over.
    enum class Drag { None, Move, Edge } drag_ = Drag::None;
    DragEdge dragEdge_{};
    QPoint dragStart_;
    QRect dragGeometry_;
};

} // namespace korim
