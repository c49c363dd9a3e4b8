#pragma once
// Spreadsheet files the program writes, read back by an independent reader
// (python3 with openpyxl, Debian's python3-openpyxl).
#include <string>

namespace korim::test {

// Whether the reader can run here; tests skip the read-back without it.
bool WorkbookReaderAvailable();

// The sheets of a workbook as one line per sheet: its name, "|", and its
// filled cells as "B2=12" joined by ";", in row order. A text cell that reads
// as a number is quoted ("B2='12'"), so a number and a text stay apart. ""
// when the file could not be read; `log` (a path without extension) keeps the
// reader's output.
std::string ReadWorkbook(const std::string& path, const std::string& log);

} // namespace korim::test
