#include "app/compare/ExcelExport.h"

#include "client/FigureWorkbook.h"
#include "client/ReportFigures.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"

#include <atomic>

namespace korim {
namespace {

void ErrorBox(const std::string& title, const std::string& text) {
    MessagePrompt box;
    box.Icon = PromptIcon::Error;
    box.Title = title;
    box.Text = text;
    ShowMessage(box);
}

// A fresh file per export, so an export never overwrites a workbook that is
// still open in the spreadsheet program.
std::string WorkbookPath(const std::string& folder, const std::string& stem) {
    static std::atomic<int> number{0};
    return IncludeTrailingPathDelimiter(folder) + stem + DateTimeDigits(Now()) + "_" +
           std::to_string(++number) + ".xlsx";
}

// The line under an export's error text that says what failed: the file and
// the system's reason (a folder missing or refusing the write is no file in
// use).
std::string WriteProblem(const std::string& path, const WorkbookWrite& write) {
    return "\r\n无法写入文件：" + path + "（" + write.reason + "）";
}

} // namespace

bool ExportComparisonToExcel(const CompareRun& run, const std::string& folder) {
    if (run.data.rows.empty()) {
        ShowInfoBox("请先生成比较数据！");
        return false;
    }
    const std::string path = WorkbookPath(folder, "Compare");
    // A folder that cannot be made fails the write, which then says why.
    ForceDirectories(folder);
    const WorkbookWrite write =
        WriteComparisonWorkbook(path, run.data.names, run.data.rows, run.series);
    if (!write) {
        ErrorBox("错误", "可能数据比较文件有问题，数据导出失败！" + WriteProblem(path, write));
        return false;
    }
    return OpenKeptDocumentOrTell(path);
}

bool ExportReportToExcel(const std::string& reportFile, const std::string& folder) {
    if (!FileExists(reportFile)) {
        ShowInfoBox("没找到报告文件，\r\n可能文件不存在或文件路径有变动！");
        return false;
    }
    const std::string name = ReportDisplayName(reportFile);
    TRecNineData rows;
    TRecFvNineData blocks;
    std::vector<std::array<int, 5>> years;
    const ReportTablesRead read = LoadReportTables(reportFile, rows, blocks, years);
    if (read != ReportTablesRead::Read) {
        ShowInfoBox("“" + name +
                    (read == ReportTablesRead::Unreadable ? "”文件无法读取。"
                                                          : "”文件，没有找到可比较数据。"));
        ShowInfoBox("数据导出异常，请正确操作!");
        return false;
    }
    std::vector<FiveYearSeries> series;
    const int firstYear = FirstFiveYear();
    for (size_t b = 0; b < blocks.size(); ++b) {
        FiveYearSeries one{name, {}, blocks[b]};
        for (size_t y = 0; y < 5; ++y)
            one.years[y] = years[b][y] ? years[b][y] : firstYear + static_cast<int>(y);
        series.push_back(one);
    }
    const std::string path = WorkbookPath(folder, "Report");
    ForceDirectories(folder);
    const WorkbookWrite write = WriteReportWorkbook(path, name, rows, series);
    if (!write) {
        ErrorBox("数据导出有错", "数据导出有错，\r\n可能是因为文件正在被使用引起，\r\n请检查！" +
                                     WriteProblem(path, write));
        return false;
    }
    return OpenKeptDocumentOrTell(path);
}

} // namespace korim
