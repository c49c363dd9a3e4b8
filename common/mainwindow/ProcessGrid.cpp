/*
 * Keeps the process grid as rows of three cells, each cell holding a text and a picture index, and
 * starts with one header row. Reads and writes outside the grid are ignored, and reads there
 * return "" or NoPicture. Every change goes through Changed. Outside a BeginUpdate/EndUpdate
 * bracket, Changed calls the handler at once. Inside a bracket it only marks a pending change, and
 * the handler fires once when the outermost EndUpdate closes.
 */
#include "common/mainwindow/ProcessGrid.h"

#include <utility>

namespace korim {

const char* const GridWaitingText = "等待...";
const char* const GridPreviewLink = "    <a>【预览】</a>";
const char* const GridFailedText = "未取得数据";

// The single starting row is the header. DeleteRow refuses row 0 and EnsureRows never shrinks, so
// RowCount never drops below 1.
TProcessGrid::TProcessGrid() : rows_(1) {}

bool TProcessGrid::Inside(int col, int row) const {
    return col >= 0 && col < ColCount && row >= 0 && row < RowCount();
}

std::string TProcessGrid::Cell(int col, int row) const {
    return Inside(col, row) ? rows_[row][col].text : std::string();
}

int TProcessGrid::Picture(int col, int row) const {
    return Inside(col, row) ? rows_[row][col].picture : NoPicture;
}

void TProcessGrid::SetCell(int col, int row, std::string_view text) {
    if (!Inside(col, row))
        return;
    rows_[row][col].text.assign(text);
    // This is announced even when the new text equals the old one.
    Changed();
}

void TProcessGrid::SetPicture(int col, int row, int picture) {
    if (!Inside(col, row))
        return;
    rows_[row][col].picture = picture;
    Changed();
}

int TProcessGrid::AddRow() {
    rows_.emplace_back();
    Changed();
    return RowCount() - 1;
}

void TProcessGrid::EnsureRows(int rows) {
    // A request at or below the current count changes nothing and announces nothing.
    if (rows <= RowCount())
        return;
    rows_.resize(rows);
    Changed();
}

void TProcessGrid::DeleteRow(int row) {
    // Row 0 is refused, so the header survives any call.
    if (row < 1 || row >= RowCount())
        return;
    rows_.erase(rows_.begin() + row);
    Changed();
}

void TProcessGrid::ClearCells() {
    // Assigning Row{} resets the picture to NoPicture as well as emptying the text.
    for (Row& row : rows_)
        row = Row{};
    Changed();
}

void TProcessGrid::BeginUpdate() {
    ++updateDepth_;
}

void TProcessGrid::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the depth never goes negative.
    if (updateDepth_ == 0)
        return;
    // Only the outermost end fires, and only if something changed. For example, Begin, Begin,
    // SetCell, End leaves depth 1 and makes no call; the next End reaches 0 and makes one call.
    if (--updateDepth_ == 0 && pendingChange_) {
        pendingChange_ = false;
        if (onChanged_)
            onChanged_();
    }
}

void TProcessGrid::SetOnChanged(std::function<void()> onChanged) {
    onChanged_ = std::move(onChanged);
}

void TProcessGrid::Changed() {
    if (updateDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (onChanged_)
        onChanged_();
}

} // namespace korim
