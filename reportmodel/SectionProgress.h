#pragma once
// Marking a finished section in the process grid.
#include <string>
#include <string_view>

namespace korim {

class TProcessGrid;

// Marks the grid row of a section of a report kind and format ready: the row's
// line of PreviewFileList becomes the document's bare file name, column 1 the
// ready picture and column 2 the preview link. A code without a row, a kind
// without tables or a format other than "3" and "5" change nothing. Carried
// out on the user-interface thread; the caller waits for it.
void MarkSectionReady(TProcessGrid& grid, std::string_view code, int kind, std::string_view format,
                      const std::string& fileName);

// MarkSectionReady with the current main window's report kind and format.
void ShowSectionReady(TProcessGrid& grid, std::string_view code, const std::string& fileName);

} // namespace korim
