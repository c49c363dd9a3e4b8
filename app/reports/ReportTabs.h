#pragma once
// The report tabs: new tabs, choosing and closing them (closing stops the
// tab's run), saving a finished report before its tab is reused or closed,
// the run each tab holds and the process grid's preview links.
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QTabWidget;
class QTableView;
class QWidget;

namespace korim {

class MainWindow;
class ReportSaving;
class TCreatRpt;
class WebBrowser;

// What the report tabs need of the window.
class ReportTabsHost {
public:
    virtual QTabWidget* ReportTabWidget() const = 0;
    // The tab that holds no report and cannot be closed.
    virtual QWidget* FixedTab() const = 0;
    virtual QTableView* ProcessGridView() const = 0;
    virtual WebBrowser* WbMain() const = 0;
    // The current report tab's tag ("" for the fixed tab).
    virtual std::string CurrentTabTag() const = 0;
    virtual std::string TabFile(const std::string& tag) const = 0;
    virtual void SetTabFile(const std::string& tag, const std::string& file) = 0;
    // The page a tab without a report shows.
    virtual std::string EmptyPageFile() const = 0;
    virtual int CurrentKindTab() const = 0;
    // The kind's tip beside an empty report tab.
    virtual void ShowKindTipPage(int kindTab) = 0;
    virtual void ShowPopupMessage(const std::string& text) = 0;
    virtual ReportSaving& ReportSaver() = 0;
    virtual QWidget* DialogOwner() = 0;

protected:
    ~ReportTabsHost() = default;
};

class ReportTabs : public QObject {
public:
    // Wires the window's report tabs, their "+" corner button and the
    // process grid's clicks.
    ReportTabs(ReportTabsHost& form, QObject* parent);

    // "新建窗口": an empty report tab, made current.
    void NewTab();
    void PgCtrMainChange(int index);
    // The tab's close button or "关闭标签".
    void PgCtrMainClose(int index);
    // "关闭标签": closes the current tab.
    void ACloseTabExecute();
    // A click into the process grid: a ready row's link previews its
    // section document; one that cannot be found is told in a box.
    void AdvStringGrid1ClickCell(int row, int column);
    // The section document a row of the process grid previews: the file its
    // writer named when it marked the row, in the run's section folder. ""
    // when the grid belongs to no run of this window or has no such row.
    std::string PreviewDocument(int row) const;
    // The current tab is named after its tag for the run it takes.
    void NameCurrentTab(const std::string& tag);
    // A tab whose report is done with (a batch job's, once written) goes
    // without a question, with its run and state; the report browser stays
    // with the window.
    void ReleaseTab(const std::string& tag);

    // The run started last in a tab; null when none.
    std::shared_ptr<TCreatRpt> TabRun(const std::string& tabTag) const;
    void SetTabRun(const std::string& tabTag, std::shared_ptr<TCreatRpt> run);

    // A finished report in the current tab is saved before the tab takes a
    // new one; false when the launch must not go on now (declined, failed,
    // or an archive still being written, after whose end `retry` runs).
    bool SaveBeforeReuse(std::function<void()> retry);

private:
    std::string TabTagAt(int index) const;
    // Offers the current tab's report for saving. False while a save is
    // under way: another one, or the archive of this one, after whose end
    // `then` runs.
    bool OfferSave(std::function<void()> then);
    void ShowInTab(QWidget* tab, const std::string& file);

    ReportTabsHost& form_;
    std::shared_ptr<MainWindow> core_;
    std::map<std::string, std::shared_ptr<TCreatRpt>> runs_;
    int nextTabId_ = 0;
};

} // namespace korim
