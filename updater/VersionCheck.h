#pragma once
// The comparison of the newest version with the installed client's and what
// the window says about it.
#include <string>

namespace korim::liveup {

// CompareFileVersion of the file and the text (-1 missing, 0 equal, 1 the text
// is newer, 2 the file is newer); installedText gets the file's version, its
// four parts joined by ".".
int CompareWithInstalledVersion(const std::string& fileName, const std::string& versionText,
                                std::string& installedText);

// The status line when there is nothing to download (r is -1, 0 or 2); "" for 1.
std::string NothingToDoStatus(int r, const std::string& installedText);

} // namespace korim::liveup
