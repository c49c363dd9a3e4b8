#pragma once
// The decisions of the login, without its dialog: the check of the typed name
// and password against the account the service gave, the automatic-login
// setting, and the remembered password, which lives in the secret store
// (platform/SecretStore.h) and never in an INI file.
#include "common/settings/UserInfo.h"

#include <string>
#include <string_view>

namespace korim {

// [IsShow] autoLogin: nothing remembered, the password remembered (the dialog
// comes prefilled), or signing in without the dialog.
enum AutoLoginChoice { AutoLoginOff = 0, AutoLoginRemember = 1, AutoLoginAutomatic = 2 };

// Name of the remembered login password in the secret store.
inline constexpr const char* LoginPasswordSecret = "loginPassword";

// The setting for the dialog's two check boxes: automatic wins over remember.
int AutoLoginFor(bool remember, bool automatic);

// The check of "登录(&L)".
struct LoginCheck {
    enum class Field { None, UserName, Password };
    bool signedIn = false;
    std::string message;       // "" when signed in
    Field focus = Field::None; // where the person types next
};
// Name and password are trimmed; both must be given and match the account's
// user name and password.
LoginCheck CheckLogin(std::string_view userName, std::string_view password,
                      const TSysUserInfoRec& account);

// The remembered password, "" when none.
std::string RememberedPassword();

// What became of a password to be remembered.
struct RememberStatus {
    bool saved = false;      // kept (or, when not remembering, forgotten)
    bool persistent = false; // it outlives the session (a keyring)
    std::string message;     // for the person when it was not saved
};
// Keeps the password in the secret store when `remember`, forgets it otherwise.
RememberStatus RememberPassword(bool remember, const std::string& password);

// True when the remembered password signs in to the account by itself.
bool AutomaticLoginMatches(const TSysUserInfoRec& account);

// True when the secret store keeps what it is given beyond this session.
bool RememberedPasswordsPersist();

} // namespace korim
