#include "client/StartupState.h"

namespace korim {

std::atomic<bool> BatchMode{false};
Guarded<std::string> BatchCommandText;
Guarded<std::string> BatchJobPath;
Guarded<TStringList> BatchJobText;
std::atomic<bool> SignedIn{false};
std::atomic<int> AutoLoginValue{0};
std::atomic<bool> HelpNewsLoaded{false};
std::atomic<int> AccountLookupResult{0};

} // namespace korim
