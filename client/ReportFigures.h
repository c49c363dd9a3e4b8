#pragma once
// The key figures that saved report files carry in hidden marked blocks: the
// nine per-database totals and, in classic reports, five years of the same
// counts. Read back for the comparison window and the spreadsheet exports.
#include "common/settings/SharedRecords.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptNineData {
public:
    void ClearRows(TRecNineData& rows) const { rows.clear(); }
    void ClearBlocks(TRecFvNineData& blocks) const { blocks.clear(); }
    void AppendRow(const TAryNineData& row, TRecNineData& rows) const { rows.push_back(row); }
    void AppendBlock(const TFvNineData& block, TRecFvNineData& blocks) const {
        blocks.push_back(block);
    }
    // Cells from the 2nd..10th "<td>" (the first is the row label).
    void ParseTotalRow(std::string_view text, TRecNineData& rows) const;
    // Cells from the 1st..9th CDATA section (Word reports).
    void ParseCdataRow(std::string_view text, TRecNineData& rows) const;
    // Five "<tr>" rows of nine "<td>" cells; the year cell has a class and so
    // is no "<td>".
    void ParseFiveYearBlock(std::string_view text, TRecFvNineData& blocks) const;
    // The largest count of any cell, at least 1.
    int MaxRowCount(const TRecNineData& rows) const;
    int MaxBlockCount(const TRecFvNineData& blocks) const;
};

// The count text of a cell: the link text of a search link, else the cell.
std::string CellCountText(std::string_view cell);
// Its integer value; 0 when it is not a number.
int CellCount(std::string_view cell);
// Whether the cell says its report could not get the count ("未取得数据"):
// no count at all, never to be taken for 0.
bool CellHasNoData(std::string_view cell);
// The file name without folder, cut before its first ".".
std::string ReportDisplayName(const std::string& path);
// The first abstract block of a report page ("" without one).
std::string ReportAbstract(std::string_view page);

// What one file gives a comparison run.
struct CompareFigures {
    bool readable = false; // false: the file could not be read
    std::string kindText;  // the abstract or the Word kind marker
    bool hasTotals = false;
    TAryNineData totals{};
    bool hasFiveYears = false;
    TFvNineData fiveYears{};
    std::array<int, 5> years{}; // from the block's year cells; 0 where none
};
// A ".doc" (any case) is read as a Word report, anything else as HTML: the
// page of an archive, else the file as it is.
CompareFigures ReadCompareFigures(const std::string& path);

// What the saved-report export's reading found: the tables, a file without
// them, or a file it could not read at all (told apart: a file it could not
// read may well hold them).
enum class ReportTablesRead { Read, NoTables, Unreadable };

// The saved-report export's reading of a saved page (an archive's or the
// file's own, as ReadSavedPage gives it): the first and second classic totals and
// five-year blocks, with the years of each block (see FiveYearRowYears).
// Nothing is appended unless the first totals row and the first five-year rows
// are there.
ReportTablesRead LoadReportTables(const std::string& path, TRecNineData& rows,
                                  TRecFvNineData& blocks, std::vector<std::array<int, 5>>& years);

// The years of a five-year block's rows as written in its year cells; 0 for a
// row whose year cell is missing or not a number.
std::array<int, 5> FiveYearRowYears(std::string_view yearRows);

// The five years of the current date, oldest first.
int FirstFiveYear();

} // namespace korim
