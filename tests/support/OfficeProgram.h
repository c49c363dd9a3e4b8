#pragma once
// The office suite of the machine, for tests that let a real reader open the
// documents the program writes.
#include "tests/support/ChildProgram.h"

#include <chrono>
#include <string>
#include <vector>

namespace korim::test {

// "libreoffice" or "soffice" on PATH, as a path; "" when there is none.
std::string OfficeProgram();

// Runs the office program as RunProgram does, one conversion at a time
// among the tests of one build folder: LibreOffice gives its import of a Word
// XML document a fixed minute and drops the document when the minute runs out
// ("source file could not be loaded"), which several conversions at once on a
// loaded machine made it do. Another build folder's tests (a second checkout's
// suite) convert beside them: a lock of the whole machine had one suite wait
// minutes on the other's conversions. A conversion waits at most 5 minutes
// for its turn (past that it fails, saying so), and one dropped at the minute
// is run again, twice at most: on a busy machine the minute measures the load.
// Where the test may (root, CAP_SYS_NICE), the office program runs at a raised
// priority, ahead of the tests beside it.
// The log ends with how long the turn took to come, how long each try ran and
// its status.
int RunOffice(const std::vector<std::string>& args, const std::string& logFile,
              std::chrono::seconds allowed);

// A document converted to text by the office program, headless, with a
// profile and the output in workFolder (trailing "/"). Ok false when the
// conversion failed; the log says why.
struct OfficeText {
    bool ok = false;
    std::string text; // program text
    std::string log;
};
OfficeText DocumentText(const std::string& office, const std::string& file,
                        const std::string& workFolder);

// The tables of a document as the office program lays them out: it converts
// the document to flat ODF in workFolder and reads every table's width and
// its columns' widths, and the document's text (a line per paragraph). Problems lists each table
// that would show as a thin sliver (narrower than minTableInches, or a column narrower than
// minColumnInches); tables counts the tables read. Ok false when the
// conversion failed; the log says why.
// Pictures lists every frame that holds a picture, in document order, at the
// size the office program gives it.
struct OfficePicture {
    std::string name;
    double widthInches = 0;
    double heightInches = 0;
};
struct OfficeTables {
    bool ok = false;
    int tables = 0;
    std::vector<std::string> problems;
    std::vector<OfficePicture> pictures;
    std::string text; // program text
    std::string log;
};
OfficeTables DocumentTables(const std::string& office, const std::string& file,
                            const std::string& workFolder, double minTableInches = 2.0,
                            double minColumnInches = 0.25);

// Compares the pictures the office program laid out with the picture shapes
// of the WordML file (the width and height of each shape's style, as Word
// reads them): one problem for each picture whose size differs by more than
// a hundredth, and one when their counts differ. Empty when all match.
std::vector<std::string> PictureSizeProblems(const std::string& wordmlFile,
                                             const OfficeTables& laidOut);

} // namespace korim::test
