#pragma once
// The program folder, the update folder and the filter list kept in the
// program folder.
#include <string>

namespace korim {

// The folder of the running program with a trailing "/", or "" when that
// folder does not exist.
std::string GetAppDir();

// The update folder inside the program folder, where the updater works and
// keeps the record of what it installed.
inline constexpr const char* UpdateTempFolderName = "updatetemp/";

// AppPath + "updatetemp/", created with its missing parents when needed; AppPath
// when it cannot be created.
std::string GetUpdateTempDir();

// Fills FilterWordList with the lines of "filter.cab" in AppPath (when the file
// exists) the first time it is called; later calls change nothing.
void LoadFilterList();
// Empties FilterWordList when the main window closes; a later LoadFilterList
// reads the file again.
void FreeFilterList();

} // namespace korim
