#pragma once
// The process grid as data: rows of three text cells, each cell optionally
// showing a picture of the grid's image list. Row 0 is the header. The display
// side draws it; report code changes it only on the user-interface thread, so
// the model itself carries no lock.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// Pictures of the grid's image list and the action texts of column 2.
inline constexpr int GridWaitingPicture = 12;
inline constexpr int GridReadyPicture = 14;
// A section that got no data: never shown as done.
inline constexpr int GridFailedPicture = 13;
extern const char* const GridWaitingText; // "等待..."
extern const char* const GridPreviewLink; // "    <a>【预览】</a>"
extern const char* const GridFailedText;  // "未取得数据"

class TProcessGrid {
public:
    static constexpr int ColCount = 3;
    static constexpr int NoPicture = -1;

    TProcessGrid();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // "" / NoPicture outside the grid.
    std::string Cell(int col, int row) const;
    int Picture(int col, int row) const;
    // Changes outside the grid are ignored.
    void SetCell(int col, int row, std::string_view text);
    void SetPicture(int col, int row, int picture);

    // Appends an empty row; returns its index.
    int AddRow();
    // Grows the grid to at least `rows` rows.
    void EnsureRows(int rows);
    // The header row is never removed.
    void DeleteRow(int row);
    // Empties every cell of every row, the header included; keeps the rows.
    void ClearCells();

    // The report run whose sections the rows show (ReportRunBase::Id); 0 for
    // none. A run marks rows only while the grid is its own.
    uint64_t RunId() const { return runId_; }
    void SetRunId(uint64_t runId) { runId_ = runId; }
    // Rows the runs' section tables added since the grid was last reset.
    int PreviewRowCount() const { return previewRowCount_; }
    void SetPreviewRowCount(int rows) { previewRowCount_ = rows; }

    // Changes inside a bracket are announced once, when the outermost bracket
    // ends; changes outside any bracket are announced at once.
    void BeginUpdate();
    void EndUpdate();
    void SetOnChanged(std::function<void()> onChanged);

private:
    struct CellData {
        std::string text;
        int picture = NoPicture;
    };
    using Row = std::array<CellData, ColCount>;

    bool Inside(int col, int row) const;
    void Changed();

    std::vector<Row> rows_;
    uint64_t runId_ = 0;
    int previewRowCount_ = 0;
    int updateDepth_ = 0;
    bool pendingChange_ = false;
    std::function<void()> onChanged_;
};

} // namespace korim
