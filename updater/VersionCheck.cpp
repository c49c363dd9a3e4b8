/*
 * Wraps the client version comparison so the updater gets both the result code and the installed
 * version text. It also maps each code that needs no download to the status line the window shows.
 */
#include "updater/VersionCheck.h"

#include "common/files/FileVersion.h"

namespace korim::liveup {

int CompareWithInstalledVersion(const std::string& fileName, const std::string& updateFolder,
                                const std::string& versionText, std::string& installedText) {
    const int r = CompareClientVersion(fileName, updateFolder, versionText);
    // A missing client (r below 0) leaves installedText empty. Any other result takes the shared
    // FileVersionText, which is read only after the comparison has run.
    installedText = r < 0 ? std::string() : FileVersionText.Get();
    return r;
}

std::string NothingToDoStatus(int r, const std::string& installedText) {
    // Code 1 and any code not listed fall to default and give an empty line.
    switch (r) {
    case -1:
        return "没有找到Velmora系统主程序！";
    case 0:
        return "当前已是最新版本:" + installedText + "！";
    case 2:
        return "当前已是最新版本：" + installedText + "！";
    default:
        return {};
    }
}

} // namespace korim::liveup
