#pragma once
// The comparison of the newest version with the installed client's and what
// the window says about it.
#include <string>

namespace korim::liveup {

// CompareClientVersion of the client file and the text (-1 missing, 0 equal,
// 1 the text is newer, 2 the installed client is newer), with the version an
// update recorded in the update folder; installedText gets the installed
// version, its four parts joined by ".".
int CompareWithInstalledVersion(const std::string& fileName, const std::string& updateFolder,
                                const std::string& versionText, std::string& installedText);

// The status line when there is nothing to download (r is -1, 0 or 2); "" for 1.
std::string NothingToDoStatus(int r, const std::string& installedText);

} // namespace korim::liveup
