#pragma once
// The novelty-search page of the main window: a start panel with the two
// modes, the quick search, the five wizard steps, and the service's result
// page in a browser of the page, where the user ticks records. "输出报告"
// turns the ticked records and the project description into the Word novelty
// report. The decisions are NoveltyWizard's; this file only shows them.
#include "client/NoveltyWizard.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korim {

class CompletionBar;
class TCreatRPtKjcxWord;
class WebBrowser;

class NoveltyWizardPage : public QWidget {
public:
    explicit NoveltyWizardPage(QWidget* parent = nullptr);
    ~NoveltyWizardPage() override;

    // The novelty values the searches and steps gather.
    NoveltyWizardValues Values;
    // Where a Word report without a chosen name goes (trailing "/").
    std::string TempPath;
    // Where the report's save dialog starts; the window shares its report
    // folder here.
    std::string* SaveFolder = &ownSaveFolder_;
    // The keyword-and-class request of the guidance service; tests may put
    // their own.
    std::function<std::string(const std::string& title, const std::string& abstract)>
        RequestAutoKeys;
    // The window's side: the settings dialog on a page, the lower pane shown
    // on the expression memo (true) or closed (false), and the hint bar
    // closed on the information memo before a report.
    std::function<void(int settingsPage)> OpenSettings;
    std::function<void(bool shown)> ShowExpressionPane;
    std::function<void()> BeforeReport;
    // Called on the UI thread when a Word report ended, after the page told
    // its end.
    std::function<void(const TCreatRPtKjcxWord&)> OnReportEnded;

    // --- operations the window calls ---
    void ChaxinTBtnClick();
    void LoadNoveltyTipPages();
    // Clears both selection cookies and the searched strategies and databases.
    void ClearNoveltyCookies();
    // A cookie of the result page's folder, else of the site's root.
    std::string ReadNoveltyCookie(const std::string& name) const;
    // Writes a message page into the browser.
    static void WriteBrowserMessage(WebBrowser* browser, const std::string& html);
    bool Searching() const { return searching_; }
    // A novelty report (this page's Word report or the form page's HTML
    // report) is being made.
    bool ReportRunning() const;
    std::shared_ptr<TCreatRPtKjcxWord> KjcxWordReport() const { return wordReport_; }

    // --- handlers ---
    void chaxinRzPanel1_qBtnClick();
    void chaxinRzPanel1_pBtnClick();
    void startChaXinBtnClick();
    void DochaxinqBtnClick();
    void HomeChaxinqBtnClick();
    void SecondToHomeqBtnClick();
    void RzBmpButton16Click();
    void FirstpBtnClick();
    void secondpBtnClick();
    void ThreepBtnClick();
    void FourpBtnClick();
    void firstToHomepBtnClick();
    void RzBDochaxinpBtnClick();
    void RzBmpButton14Click();
    void makeqReportBtnClick();
    void CX_DB_EdtButtonClick();
    void CX_DB_LstChange();
    // The step-4 database list goes when the focus leaves the edit for
    // anything but the list (or the edit's button), or the list for
    // anything but the edit, and on a mouse-down on the step's panel.
    void CX_DB_EdtExit();
    void CX_DB_LstExit();
    void chaxinzRzPanel4MouseDown();
    void CX_Keyword_EdtButtonClick();
    void getKeyTBtnClick();
    void changeKeyPanelBtnClick();
    void closeSetSchBtnClick();
    void CX_AutoKeyMemoChange();
    void CX_KeyWord_LstBxClick(bool closePanel);
    void CX_addKey_BtnClick();

    // --- controls ---
    QStackedWidget* Panels;
    QWidget* chaxinRzPanel1;
    QPushButton* chaxinRzPanel1_qBtn;
    QPushButton* chaxinRzPanel1_pBtn;
    QPushButton* startChaXinBtn;
    QWidget* chaxinqRzPanel1;
    QLineEdit* chaxinqRzEdt;
    QPushButton* DochaxinqBtn;
    QPushButton* HomeChaxinqBtn;
    QWidget* chaxinqRzPanel2;
    WebBrowser* chaxinqWebBrowser;
    QPushButton* makeqReportBtn;
    QPushButton* SecondToHomeqBtn;
    QWidget* chaxinzRzPanel[5]; // steps 1 to 5
    QLineEdit* CX_TitleCN_Edt;
    QLineEdit* CX_TitleEN_Edt;
    QPlainTextEdit* CX_Dest_Edt;
    QPlainTextEdit* CX_Tech_Memo;
    QPlainTextEdit* CX_Point_Memo;
    QPlainTextEdit* CX_request_Memo;
    QLineEdit* CX_DB_Edt;
    QToolButton* CX_DB_EdtButton;
    QListWidget* CX_DB_Lst;
    QComboBox* CX_StartYear_CBx;
    QComboBox* CX_EndYear_CBx;
    QLineEdit* CX_Keyword_Edt;
    QToolButton* CX_Keyword_EdtButton;
    QComboBox* CX_Fld_CBx;
    QComboBox* CX_Bool_CBx;
    QPushButton* CX_addKey_Btn;
    QPlainTextEdit* CX_SchStr_Memo;
    QWidget* CX_AutoKeyRzPanel;
    QPlainTextEdit* CX_AutoKeyMemo;
    QListWidget* CX_KeyWord_LstBx;
    QToolButton* getKeyTBtn;
    QToolButton* changeKeyPanelBtn;
    QToolButton* closeSetSchBtn;
    QPushButton* RzBDochaxinpBtn;
    QWidget* chaxinzRzPanel6;
    WebBrowser* chaxinpWebBrowser;
    QPushButton* makepReportBtn;
    QPushButton* RzBmpButton14;
    QPushButton* RzBmpButton16;
    WebBrowser* chaxin_hint[7];
    // The end of the page's last report: "查新报告[…]生成完毕!" with the
    // links on its file.
    CompletionBar* ReportEndBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStartPanels();
    void BuildSteps();
    void BuildScopeStep(QWidget* step);
    void BuildStrategyStep(QWidget* step);
    void BuildResultPanel(QWidget* panel, WebBrowser*& browser, QPushButton*& report,
                          QPushButton* extra, QPushButton*& back);
    void ConnectControls();
    void ShowPanel(QWidget* panel);
    void LoadTipPage(int hint, int page);
    void ChooseMode(int mode);
    std::string SearchExpression(QPushButton* button, const std::string& strategy, int startYear,
                                 int endYear);
    // The result panel, once its browser shows `waiting` (until the
    // search's page comes).
    void ShowResults(QWidget* panel, WebBrowser* browser, const std::string& path,
                     const char* waiting);
    bool LeaveResults(WebBrowser* browser);
    void ResetInputs();
    void FillKeywordList(const std::string& reply);
    void ShowKeywordList(bool list);
    void SearchProgress(WebBrowser* browser, QWidget* panel, int progress);
    void ReportEnded(TCreatRPtKjcxWord& report);

    bool searching_ = false;
    // The result browser whose search is loading, once it has shown progress.
    WebBrowser* searchBrowser_ = nullptr;
    // Counts the panels asked for: a result panel that waits for its text
    // gives way to one asked for since.
    uint64_t panelsAsked_ = 0;
    std::shared_ptr<TCreatRPtKjcxWord> wordReport_;
    std::string ownSaveFolder_;
    std::string endFile_; // the file ReportEndBar's links open
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korim
