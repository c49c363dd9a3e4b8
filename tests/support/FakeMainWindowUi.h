#pragma once
// A display side for the main window's core that records what it was asked to
// do. Every call is expected on the UI thread; one that comes from elsewhere is
// counted in offUiThreadCalls.
#include "common/mainwindow/MainWindow.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace korim::test {

class FakeMainWindowUi : public MainWindowUi {
public:
    struct Load {
        std::string tabTag;
        std::string fileName;
        int fileLines = -1; // lines the file held when it was loaded; -1: unreadable
    };

    // The report tab the user looks at.
    std::string activeTab;

    int tabQuestions = 0;
    std::vector<Load> loads;
    std::vector<std::string> liveDocument; // one text per write
    std::vector<std::string> popups;
    int gridBroughtToFront = 0;
    int gridTitleColumnFits = 0;
    int gridChanges = 0;
    int progressChanges = 0;
    // Called on every progress change, when set (a test reads the percent).
    std::function<void()> onProgressChanged;
    std::vector<std::string> completionHints;
    std::vector<std::string> failureHints; // the lines of runs that wrote no report
    std::vector<bool> launchButtons;       // each change of the launch buttons: enabled or not
    std::atomic<int> offUiThreadCalls{0};

    bool IsReportTabActive(const std::string& tabTag) override;
    void LoadReportFile(const std::string& tabTag, const std::string& fileName) override;
    void WriteLiveDocument(const std::string& text) override;
    void ShowPopupMessage(const std::string& text) override;
    void BringProcessGridToFront() override;
    void FitProcessGridTitleColumn() override;
    void ProcessGridChanged() override;
    void ProgressChanged() override;
    void ShowCompletionHint(const std::string& text) override;
    void ShowFailureHint(const std::string& text) override;
    void EnableLaunchButtons(bool enabled) override;

private:
    void Called();
};

} // namespace korim::test
