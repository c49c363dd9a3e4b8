#pragma once
// The similar-paper page of the main window: title, class numbers and
// abstract, "相似论文" to search and show the report, "保存报告" to save it.
// The search runs on a worker thread under the similar-paper busy flag.
#include "client/SimilarPapers.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korim {

class MainWindow;
class WebBrowser;

class SimilarPaperPage : public QWidget {
public:
    explicit SimilarPaperPage(QWidget* parent = nullptr);
    ~SimilarPaperPage() override;

    // The report file (TempPath + "test2.htm"); set by the window.
    std::string ReportFile;
    // The guidance request; tests may put their own.
    KeywordRequester RequestKeywords;
    // Called on the UI thread when a run ended, with how it ended.
    std::function<void(const SimilarPaperOutcome&)> OnRunEnded;
    // Where the save dialog starts; the window shares its report folder here.
    std::string* SaveFolder = &ownSaveFolder_;

    QLineEdit* EdtTitle;
    QLineEdit* EdtFenLei;
    QPlainTextEdit* LW_ZY_Memo;
    QPushButton* LW_MakeBtn;
    QPushButton* LW_SaveBtn;
    WebBrowser* WbCx;

    void LW_MakeBtnClick();
    void LW_SaveBtnClick();
    // The busy state of any report: the make button is on only when it is
    // off and no search of this page runs.
    void EnableMakeButton(bool on);
    bool Running() const { return running_; }

private:
    void RunEnded(const SimilarPaperOutcome& outcome);

    bool running_ = false;
    std::string ownSaveFolder_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korim
