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
int RunProgram(const std::vector<std::string>& args, const std::string& logFile,
               std::chrono::seconds allowed);

} // namespace korim::test
