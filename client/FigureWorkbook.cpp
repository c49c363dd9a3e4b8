#include "client/FigureWorkbook.h"

#include "client/ReportFigures.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "reportmodel/SectionDocuments.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace korim {
namespace {

constexpr const char* DatabaseHeaders[9] = {"期刊", "学位",     "会议",     "成果",    "专利",
                                            "标准", "法律法规", "外文期刊", "外文会议"};

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// Collects the first error of the cell writes, so one check at the end says
// whether the sheet is whole, and why not.
class Sheet {
public:
    Sheet(lxw_workbook* book, const std::string& name)
        : sheet_(workbook_add_worksheet(book, Utf8Encode(name).c_str())) {
        if (!sheet_)
            error_ = LXW_ERROR_PARAMETER_VALIDATION;
    }
    void Text(int row, int column, const std::string& text) {
        if (Ok())
            error_ = worksheet_write_string(sheet_, static_cast<lxw_row_t>(row),
                                            static_cast<lxw_col_t>(column),
                                            Utf8Encode(text).c_str(), nullptr);
    }
    void Number(int row, int column, int value) {
        if (Ok())
            error_ = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                            static_cast<lxw_col_t>(column), value, nullptr);
    }
    // A count as a number when it is one, else as the text found: a count
    // the report could not get stays "未取得数据", never 0.
    void Count(int row, int column, const std::string& text) {
        const std::string value = text.empty() ? std::string("0") : text;
        if (value == std::to_string(CellCount(value)))
            Number(row, column, CellCount(value));
        else
            Text(row, column, value);
    }
    void Headers(int column) {
        for (int i = 0; i < 9; ++i)
            Text(0, column + i, DatabaseHeaders[i]);
    }
    bool Ok() const { return error_ == LXW_NO_ERROR; }
    lxw_error Error() const { return error_; }

private:
    lxw_worksheet* sheet_;
    lxw_error error_ = LXW_NO_ERROR;
};

Workbook Open(const std::string& path) {
    return Workbook(workbook_new(ToSystemPath(path).c_str()));
}

// The system's text for an error number, as program text: it is in the
// language and character set of the user's locale.
std::string SystemErrorText(int error) {
    const std::string text = std::generic_category().message(error);
    return IsValidUtf8(text) ? Utf8Decode(text) : text;
}

std::string LibraryErrorText(lxw_error error) {
    return lxw_strerror(error);
}

// Writes the file (the library opens it only now); the first error of the
// sheets, when one failed, is the reason of a file written incomplete.
WorkbookWrite Close(Workbook book, lxw_error filling) {
    errno = 0;
    const lxw_error closing = workbook_close(book.release());
    const int systemError = errno;
    WorkbookWrite result;
    if (closing == LXW_ERROR_CREATING_XLSX_FILE && systemError != 0)
        result.reason = SystemErrorText(systemError);
    else if (closing != LXW_NO_ERROR)
        result.reason = LibraryErrorText(closing);
    else if (filling != LXW_NO_ERROR)
        result.reason = LibraryErrorText(filling);
    else
        result.written = true;
    return result;
}

WorkbookWrite NotMade() {
    return {false, LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED)};
}

// The link text of a cell; "0" for a cell without a search link, unless it
// says its count could not be had.
std::string LinkCount(const std::string& cell) {
    if (cell.find("TARGET=_BLANK>") == std::string::npos)
        return std::string(CellHasNoData(cell) ? NoDataText : "0");
    return TextBetween("TARGET=_BLANK>", "</a>", cell);
}

} // namespace

WorkbookWrite WriteComparisonWorkbook(const std::string& path,
                                      const std::vector<std::string>& names,
                                      const TRecNineData& rows,
                                      const std::vector<FiveYearSeries>& series) {
    Workbook book = Open(path);
    if (!book)
        return NotMade();
    Sheet totals(book.get(), "科研产出综合对比");
    totals.Headers(1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        totals.Text(row, 0, r < names.size() ? names[r] : std::string());
        for (int c = 0; c < 9; ++c)
            totals.Count(row, c + 1, CellCountText(rows[r][static_cast<size_t>(c)]));
    }
    Sheet years(book.get(), "近5年科研产出对比");
    years.Headers(2);
    const size_t m = series.size();
    for (size_t i = 0; i < 5; ++i)
        for (size_t r = 0; r < m; ++r) {
            const int row = static_cast<int>(i * m + r) + 1;
            years.Number(row, 0, series[r].years[i]);
            years.Text(row, 1, series[r].name);
            for (int c = 0; c < 9; ++c)
                years.Count(row, c + 2, CellCountText(series[r].block[i][static_cast<size_t>(c)]));
        }
    return Close(std::move(book), totals.Ok() ? years.Error() : totals.Error());
}

WorkbookWrite WriteReportWorkbook(const std::string& path, const std::string& name,
                                  const TRecNineData& rows,
                                  const std::vector<FiveYearSeries>& series) {
    Workbook book = Open(path);
    if (!book)
        return NotMade();
    lxw_error filling = LXW_NO_ERROR;
    for (size_t n = 0; n < rows.size(); ++n) {
        Sheet sheet(book.get(), "综合科研产出" + std::to_string(n + 1));
        sheet.Headers(1);
        sheet.Text(1, 0, name);
        for (int c = 0; c < 9; ++c)
            sheet.Count(1, c + 1, LinkCount(rows[n][static_cast<size_t>(c)]));
        if (filling == LXW_NO_ERROR)
            filling = sheet.Error();
    }
    for (size_t n = 0; n < series.size(); ++n) {
        Sheet sheet(book.get(), "近5年科研产出" + std::to_string(n + 1));
        sheet.Headers(1);
        for (size_t y = 0; y < 5; ++y) {
            const int row = static_cast<int>(y) + 1;
            sheet.Number(row, 0, series[n].years[y]);
            for (int c = 0; c < 9; ++c)
                sheet.Count(row, c + 1, LinkCount(series[n].block[y][static_cast<size_t>(c)]));
        }
        if (filling == LXW_NO_ERROR)
            filling = sheet.Error();
    }
    return Close(std::move(book), filling);
}

} // namespace korim
