#pragma once
// File versions of our programs (read from their compiled-in version stamps)
// and the start-up replacement of the updater by a newer copy.
#include "platform/SettingsRegistry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korim {

// The version of the file last compared by CompareFileVersion, its four parts
// joined by "."; the about box, the status bar and the version check show it.
extern GuardedSetting<std::string> FileVersionText;

// The four parts of the file's version, most significant first. False, and the
// outputs untouched, when the file is missing or carries no version.
bool GetFileVersionParts(const std::string& fileName, int& major, int& minor, int& release,
                         int& build);

// The four parts of a version text: its "."-separated pieces in order, at most
// four; a missing piece or one that is not a number counts 0.
std::array<int, 4> ParseVersionText(std::string_view text);

// -1 when the file is missing; otherwise records the file's version in
// FileVersionText (0.0.0.0 for a file without one) and compares part by part,
// major first: 1 when the text names a newer version than the file, 2 when the
// file is newer, 0 when they are equal.
int CompareFileVersion(const std::string& fileName, std::string_view versionText);

// The record, in the update folder, of the version the updater last
// installed over the client. A package that ran to its end may leave the
// client file as it was (the stand-in's harmless package does), so the file's
// stamp alone would offer the same update again at every start.
inline constexpr const char* InstalledVersionFileName = "installed.ini";

// Records in the update folder ([Installed] `Ver`, and `FileVer` the client
// file's own version now) that the version is installed over the client
// file. False when the client is missing or the record cannot be written.
bool RecordInstalledVersion(const std::string& clientFile, const std::string& updateFolder,
                            std::string_view version);

// The installed client's version: the newer of its stamp and the version
// recorded as installed over that very file (the same stamp as the record's
// `FileVer`); empty when the client is missing. updateFolder "" reads no
// record. korim, korimliveup and korimcheck all read the version here.
std::optional<std::array<int, 4>> InstalledClientVersion(const std::string& clientFile,
                                                         const std::string& updateFolder);

// CompareFileVersion of the installed client: its version is the newer of its
// stamp and the version recorded as installed over that very file (the same
// stamp as the record's `FileVer`). FileVersionText gets that version.
// updateFolder "" reads no record.
int CompareClientVersion(const std::string& clientFile, const std::string& updateFolder,
                         std::string_view versionText);

// The updater in the program folder, and the newer copy an update leaves beside
// it because a running updater cannot replace itself.
inline constexpr const char* UpdaterFileName = "korimliveup";
inline constexpr const char* NewUpdaterFileName = "korimliveup.tmp";

// When AppPath holds the new copy and it is newer than the updater: tells the
// user (information box) and puts the copy in the updater's place in one
// rename, with the updater's permissions, so a failure leaves the old updater
// in place. True when the updater was replaced.
bool ReplaceUpdaterIfNewer();

} // namespace korim
