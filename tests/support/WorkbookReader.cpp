/*
 * Runs an inline Python openpyxl script on the workbook. The script writes one line per sheet to a
 * side file, which is then read back as UTF-8.
 */
#include "tests/support/WorkbookReader.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/OfficeProgram.h"

#include <chrono>
#include <cstdlib>

namespace korim::test {
namespace {

// Debian's python, whose packages hold openpyxl, before any other on the path.
std::string Python() {
    return FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

} // namespace

bool WorkbookReaderAvailable() {
    // Only the exit status counts here: zero means the chosen Python can import openpyxl. All of
    // the command's output is discarded.
    return std::system((Python() + " -c 'import openpyxl' >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadWorkbook(const std::string& path, const std::string& log) {
    // shown() passes a string cell that parses as a float through repr, so text "12" prints as
    // '12' while the number 12 prints bare.
    const std::string script =
        "import sys,openpyxl\n"
        "def shown(v):\n"
        "  if isinstance(v,str):\n"
        "    try:\n"
        "      float(v)\n"
        "      return repr(v)\n"
        "    except ValueError:\n"
        "      return v\n"
        "  return str(v)\n"
        "wb=openpyxl.load_workbook(sys.argv[1])\n"
        "out=open(sys.argv[2],'w',encoding='utf-8')\n"
        "for ws in wb.worksheets:\n"
        "  cells=[f'{c.coordinate}={shown(c.value)}' for row in ws.iter_rows() for "
        "c in row if c.value is not None]\n"
        "  out.write(ws.title+'|'+';'.join(cells)+'\\n')\n";
    const std::string out = log + ".txt";
    // Any nonzero result from RunProgram gives an empty string. The sheet lines go to a file named
    // after the log plus ".txt".
    if (RunProgram({Python(), "-c", script, ToSystemPath(path), ToSystemPath(out)}, log,
                   std::chrono::seconds(60)) != 0)
        return {};
    return Utf8Decode(ReadFileBytes(out).value_or(""));
}

} // namespace korim::test
