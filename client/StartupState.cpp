/*
 * Holds the start-up's shared values, each starting at a neutral default until the start-up
 * sequence sets it.
 */
#include "client/StartupState.h"

namespace korim {

AtomicSetting<bool> BatchMode{false};
GuardedSetting<std::string> BatchCommandText;
GuardedSetting<std::string> BatchJobPath;
GuardedSetting<TStringList> BatchJobText;
AtomicSetting<bool> SignedIn{false};
AtomicSetting<int> AutoLoginValue{0};
AtomicSetting<bool> HelpNewsLoaded{false};
AtomicSetting<int> AccountLookupResult{0};

} // namespace korim
