#pragma once
// What the start-up sequence finds out and the rest of the client reads:
// batch mode and its job, the sign-in, the account look-up.
#include "platform/SettingsRegistry.h"
#include "platform/StringList.h"

#include <string>

namespace korim {

// The product's full name: application title and window caption.
inline constexpr const char* ProductName = "Velmora";
// The name of the single-instance lock.
inline constexpr const char* InstanceLockName = "korim5.0";

extern AtomicSetting<bool> BatchMode;
extern GuardedSetting<std::string> BatchCommandText; // first argument, trimmed, upper case
extern GuardedSetting<std::string> BatchJobPath;     // second argument, trimmed
extern GuardedSetting<TStringList> BatchJobText;     // the job file's lines (batch mode only)
extern AtomicSetting<bool> SignedIn;
extern AtomicSetting<int> AutoLoginValue;      // [IsShow] autoLogin; 2 in batch mode
extern AtomicSetting<bool> HelpNewsLoaded;     // the help and news lists are loaded
extern AtomicSetting<int> AccountLookupResult; // the user id, or below 1: no account

} // namespace korim
