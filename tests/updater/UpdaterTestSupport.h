#pragma once
// Running copies of the stand-in client for the updater's tests.
#include <string>
#include <vector>

namespace korim::test {

// Copies the fake client program to the path (program text), runnable.
void InstallFakeClient(const std::string& path);
// Starts the program with no arguments as a child of the test; its pid.
int StartFakeClient(const std::string& path);
// True while the process runs (a zombie child counts as ended).
bool Running(int pid);
// Ends and reaps children of the test that may still run.
void EndChildren(const std::vector<int>& pids);
// The lines of a file; none when it is missing.
std::vector<std::string> FileLines(const std::string& path);

} // namespace korim::test
