#pragma once
// The one-screen novelty form ("辅助查新"): project names, key points, search
// strategy, year range, databases and fields. "生成报告" makes the HTML novelty
// report, which the page's browser shows; "保存报告" saves it as a web page.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace korim {

class TCreatRPtKjcx;
class WebBrowser;

// A read-only button edit showing "+"-joined captions, and the check list its
// button drops down under it.
struct ScopePicker {
    QLineEdit* Edit = nullptr;
    QListWidget* List = nullptr;
    std::vector<std::string> Captions;
};

class NoveltyFormPage : public QWidget {
public:
    explicit NoveltyFormPage(QWidget* parent = nullptr);
    ~NoveltyFormPage() override;

    // The folder of the report file (the window's TempPath); set by the window.
    std::string ReportFolder;
    // The file the report is written to: ReportFolder + "TempRptKjcx.htm".
    std::string ReportFile() const;
    // Where the save dialog starts; the window shares its report folder here.
    std::string* SaveFolder = &ownSaveFolder_;
    // Shows the window's lower pane with its information memo.
    std::function<void()> ShowInfoPane;
    // Called on the UI thread when a run ended, true when its report was written.
    std::function<void(bool written)> OnRunEnded;

    QLineEdit* CX_CNTM_BtnEdt;
    QLineEdit* CX_ENTM_BtnEdt;
    QPlainTextEdit* CX_KeyPoint_Memo;
    QLineEdit* CX_SCH_BtnEdt;
    QComboBox* CX_Syear_CBx;
    QComboBox* CX_Eyear_CBx;
    QLineEdit* CX_DBScope_BtnEdt;
    QListWidget* cxDBRzChkLst;
    QLineEdit* CX_FldScope_BtnEdt;
    QListWidget* cxFldRzChkLst;
    QPushButton* CX_MakeBtn;
    QPushButton* CX_SaveBtn;
    QFrame* CXRRzPanel;
    QLabel* CXHintRzPanel;
    WebBrowser* WebKjcx;
    QFrame* CXAutoKeyRzPanel;
    QPlainTextEdit* CX_AutoKeyMemo;

    void CX_MakeBtnClick();
    void CX_SaveBtnClick();
    void CX_DBScope_BtnEdtButtonClick();
    void CX_FldScope_BtnEdtButtonClick();
    void CX_SCH_BtnEdtButtonClick();
    // The window's busy state turns the make button off and on.
    void EnableMakeButton(bool on);
    bool Running() const { return running_; }

private:
    // The left column of fields and buttons.
    QWidget* BuildForm();
    QWidget* BuildReportPanel();
    void BuildAutoKeyPanel();
    void ConnectControls();
    QLineEdit* ButtonEdit(const char* name, int tag, bool withButton, QWidget* parent);
    ScopePicker MakePicker(const char* editName, const char* listName,
                           std::vector<std::string> captions, QWidget* parent);
    void TogglePicker(ScopePicker& picker);
    void OpenPicker(ScopePicker& picker);
    void PickerChanged(ScopePicker& picker);
    static std::vector<bool> Ticks(const ScopePicker& picker);
    void PlaceUnder(QWidget* popup, QWidget* edit, int height);
    void RunEnded(bool written);

    ScopePicker databases_;
    ScopePicker fields_;
    QStackedLayout* rightStack_ = nullptr;
    std::shared_ptr<TCreatRPtKjcx> report_;
    bool running_ = false;
    bool reportWritten_ = false;
    std::string ownSaveFolder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korim
