/*
 * Resolves the program folder and the update folder. It also fills FilterWordList from filter.cab
 * once, with filterListMutex keeping LoadFilterList and FreeFilterList from interleaving.
 */
#include "common/settings/AppFolders.h"

#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <mutex>

namespace korim {

namespace {

std::mutex filterListMutex;
bool filterListLoaded = false; // guarded by filterListMutex

} // namespace

std::string GetAppDir() {
    const std::string folder = Trim(ExecutableFolder());
    if (folder.empty() || !DirectoryExists(folder))
        return {};
    return IncludeTrailingPathDelimiter(folder);
}

std::string GetUpdateTempDir() {
    const std::string appPath = AppPath.Get();
    const std::string folder = appPath + UpdateTempFolderName;
    // An existing folder, or one just created with its parents, is used; when neither works the
    // caller gets AppPath itself.
    if (DirectoryExists(folder) || ForceDirectories(folder))
        return folder;
    return appPath;
}

void LoadFilterList() {
    std::lock_guard lock(filterListMutex);
    if (filterListLoaded)
        return;
    // The flag is set before reading, so a missing or unreadable file still counts as loaded until
    // FreeFilterList resets it.
    filterListLoaded = true;
    TStringList lines;
    const std::string file = AppPath.Get() + "filter.cab";
    if (FileExists(file))
        lines.LoadFromFile(file);
    FilterWordList.Set(std::move(lines));
}

void FreeFilterList() {
    std::lock_guard lock(filterListMutex);
    filterListLoaded = false;
    FilterWordList.Update([](TStringList& list) { list.Clear(); });
}

} // namespace korim
