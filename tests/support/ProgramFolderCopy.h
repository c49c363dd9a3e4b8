#pragma once
// A program folder of a test's own: the build's program folder (the programs
// and the files they ship beside them) copied into a temporary folder without
// its system.ini, its update folder and the working and report folders of
// earlier runs. A test that
// starts a built program starts it from the copy and writes the copy's
// system.ini, so the folder `make run` starts from is never written: neither
// by a test that runs beside `make run` nor by one that dies half-way.
#include "tests/support/TestSupport.h"

#include <string>

namespace korim::test {

class ProgramFolderCopy {
public:
    // Copies programFolder (with or without a trailing "/"); throws when it
    // cannot be read or the copy cannot be written.
    explicit ProgramFolderCopy(const std::string& programFolder);

    // The copy, with a trailing "/".
    const std::string& path() const { return path_; }
    // The copy's settings file: not there until the test writes it.
    std::string SystemIni() const { return path_ + "system.ini"; }

private:
    TempDir dir_;
    std::string path_;
};

} // namespace korim::test
