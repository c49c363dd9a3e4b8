#pragma once
// The office suite of the machine, for tests that let a real reader open the
// documents the program writes.
#include <chrono>
#include <string>
#include <vector>

namespace korim::test {

// "libreoffice" or "soffice" on PATH, as a path; "" when there is none.
std::string OfficeProgram();

// Runs a program with its output in a log file; its exit status, or -1 when
// it could not start or did not end within the time allowed (then it is killed).
// `environment` holds "NAME=value" entries put over this process's own.
int RunProgram(const std::vector<std::string>& args, const std::string& logFile,
               std::chrono::seconds allowed, const std::vector<std::string>& environment = {});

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

} // namespace korim::test
