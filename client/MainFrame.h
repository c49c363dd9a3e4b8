#pragma once
// The main window's frame as plain functions: start size, settings, report
// history, temporary reports, the report folder and the novelty agency block.
#include "common/settings/UserInfo.h"
#include "platform/SettingsRegistry.h"

#include <string>

namespace korim {

// The form's own smallest size.
inline constexpr int FormMinWidth = 652;
inline constexpr int FormMinHeight = 492;

struct WindowSize {
    int width = 0;
    int height = 0;
    int minWidth = FormMinWidth;
    int minHeight = FormMinHeight;
};
// The start size by screen width: 1000 wide from 1024 on, 760 from 800 on,
// else the screen less 40; the height is 0.6 of the width (halves to even).
// Below 800 the start size is the smallest size; otherwise the smallest
// size is the form's own, lowered where the start size is smaller.
WindowSize StartWindowSize(int screenWidth);

// Records a report file in system.ini [FileLog]: "file1" to "file10" as a
// ring, AllCount the number recorded so far.
void AddToReportHistory(const std::string& systemIniFile, const std::string& path);

// Deletes this user's plain files of the folder whose name starts with the
// prefix and whose extension is exactly the extension (both case-sensitive).
// Files of other users (a program folder may be shared) and files that cannot
// be deleted stay.
void DeleteTempReports(const std::string& folder, const std::string& prefix,
                       const std::string& extension);

// This process's working folder below root (trailing "/"): root, the process
// id and "/". What a run of the program leaves there can be told apart from
// what another run of the same user has in hand.
std::string ProcessWorkFolder(const std::string& root);
// Deletes the working folders below root of processes that have ended (a run
// that was killed left its files there); folders of running processes, links
// and everything else stay.
void RemoveEndedProcessFolders(const std::string& root);

// Deletes a folder with everything in it; true when it is gone. Symbolic links
// inside are removed, never followed.
bool DeleteFolderTree(const std::string& path);

// The report folder: [SavePath] ReportSavePath when it names an existing
// folder, else appPath + "Report/" (created). Written back when it exists;
// "" when no folder could be had.
std::string EnsureReportFolder(const std::string& systemIniFile, const std::string& appPath);

// True when [IsShow] feedbackBool is 0, missing or not a number.
bool FeedbackOfferDue(const std::string& systemIniFile);

// The novelty search's agency block, chaxininfo.ini [chain_info].
struct AgencyInfo {
    std::string KjcxCXJG;     // agency name
    std::string KjcxTXDZ;     // postal address
    std::string KjcxFZR;      // person in charge
    std::string KjcxLXR;      // contact person
    std::string KjcxPostCode; // postcode
    std::string KjcxFax;
    std::string KjcxPhone;
    std::string KjcxMail;
    bool operator==(const AgencyInfo&) const = default;
};
// From the file when it exists (each value trimmed, also an empty one);
// otherwise from the account.
AgencyInfo ReadAgencyInfo(const std::string& chaxinIniFile, const TSysUserInfoRec& account);
extern GuardedSetting<AgencyInfo> KjcxAgency;

// Status text of mode 0: "当前版本：V" + the program's version text.
std::string VersionStatusText();

} // namespace korim
