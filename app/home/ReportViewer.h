#pragma once
// The tabbed viewer of watch pages on the page "我的关注": one tab per page,
// titled by the watch; asking again for a title that has a tab changes
// nothing.
#include <QWidget>

#include <string>

class QTabWidget;
class QToolButton;

namespace korim {

class TTimer;
class WebBrowser;

class TFMyReport : public QWidget {
public:
    explicit TFMyReport(QWidget* parent = nullptr);

    // What the opener asks for; tmrShow opens it at its next tick.
    void RequestPage(const std::string& title, const std::string& url);
    // Opens a tab for the title unless one has it; returns its browser, or
    // nullptr when the title had a tab already.
    WebBrowser* OpenReportTab(const std::string& title, const std::string& url);
    bool HasReportTab(const std::string& title) const;
    void LayoutViewerButtons();
    // Reloads the newest tab's page.
    void RefreshClick();
    void CloseTab(int index);

    QTabWidget* RzPageC_Report;
    QToolButton* RzBTN_Close;
    QToolButton* RzBTN_Refresh;
    TTimer* tmrShow;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string requestedTitle_;
    std::string requestedUrl_;
    WebBrowser* newest_ = nullptr;
    // Tab names are never given twice, also after tabs were closed.
    int tabsMade_ = 0;
};

} // namespace korim
