#pragma once
// The home page's report history: the files of system.ini [FileLog] with their
// creation times; a double click opens a report file with its program.
#include <QTableWidget>

#include <string>

class QGroupBox;
class QPushButton;

namespace korim {

// The time column of a listed report whose file is not there.
inline constexpr const char* MissingReportText = "文件不存在";

class ReportHistoryGrid : public QTableWidget {
public:
    // The history is kept in the program folder's system.ini.
    explicit ReportHistoryGrid(QWidget* parent = nullptr);

    // Headers, column widths and the entries.
    void ShowReportHistory();
    void FillReportHistory();
    // The full list (ten entries) for the rest of the process.
    void rzBmpTN_reportClick();
    // "更多" of the report group, which runs rzBmpTN_reportClick.
    QPushButton* rzBmpTN_report = nullptr;
    void Repor_listDblClickCell(int row, int column);
    bool FullList() const { return fullList_; }

private:
    static std::string SystemIni();
    bool fullList_ = false;
};

// The home page's saved-report group "RzGB_Report": the grid, and below it at
// the right "更多" (the grid's rzBmpTN_report), which opens the full list.
QGroupBox* ReportHistoryGroup(ReportHistoryGrid* grid, QWidget* parent);

} // namespace korim
