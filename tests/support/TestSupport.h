#pragma once
// Shared helpers of the test executables.
#include <string>

namespace korim::test {

// A fresh temporary folder (with a trailing "/"), removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace korim::test
