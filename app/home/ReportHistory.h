#pragma once
// The home page's report history: the files of system.ini [FileLog] with their
// creation times; a double click opens a report file with its program.
#include <QTableWidget>

#include <string>

namespace korim {

class ReportHistoryGrid : public QTableWidget {
public:
    // The history is kept in the program folder's system.ini.
    explicit ReportHistoryGrid(QWidget* parent = nullptr);

    // Headers, column widths and the entries.
    void ShowReportHistory();
    void FillReportHistory();
    // The full list (ten entries) for the rest of the process.
    void rzBmpTN_reportClick();
    void Repor_listDblClickCell(int row, int column);
    bool FullList() const { return fullList_; }

private:
    static std::string SystemIni();
    bool fullList_ = false;
};

} // namespace korim
