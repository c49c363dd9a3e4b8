#pragma once
// The search list "创新报告日志": the lines of the search log; a double-click
// puts a logged search's inputs back into its report page without starting
// a report.
#include "client/SearchLog.h"

#include <QDialog>

#include <functional>

class QListWidget;

namespace korim {

class TlogForm : public QDialog {
public:
    // `reissue` puts the inputs into the main window's report page of the
    // search's kind (after the current report texts were set).
    explicit TlogForm(QWidget* parent, std::function<void(const LoggedSearch&)> reissue);

    // Reads the log again into the list.
    void Reload();
    // The selected line's inputs back into the report page; then the list
    // closes. Nothing without a selected line.
    void ReissueLoggedSearch();

    QListWidget* ListBox1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const LoggedSearch&)> reissue_;
};

} // namespace korim
