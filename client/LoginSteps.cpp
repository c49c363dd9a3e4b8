/*
 * Makes the login's decisions from plain values: the auto-login choice, the check of name and
 * password against the account, and the remembered password kept under LoginPasswordSecret in the
 * current secret store. AutomaticLoginMatches runs the remembered password through the same
 * CheckLogin as a typed one.
 */
#include "client/LoginSteps.h"

#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

namespace korim {

int AutoLoginFor(bool remember, bool automatic) {
    if (automatic)
        return AutoLoginAutomatic;
    return remember ? AutoLoginRemember : AutoLoginOff;
}

LoginCheck CheckLogin(std::string_view userName, std::string_view password,
                      const TSysUserInfoRec& account) {
    LoginCheck check;
    const std::string name = Trim(userName);
    const std::string pass = Trim(password);
    // The checks stop at the first failure, so an empty name is reported even when the password is
    // empty too. A wrong name and a wrong password both send focus to the password.
    if (name.empty()) {
        check.message = "请输入用户名称！";
        check.focus = LoginCheck::Field::UserName;
    } else if (pass.empty()) {
        check.message = "请输入用户密码！";
        check.focus = LoginCheck::Field::Password;
    } else if (name != account.userName || pass != account.userPass) {
        check.message = "用户名称或用户密码不正确，请重新输入！";
        check.focus = LoginCheck::Field::Password;
    } else {
        check.signedIn = true;
    }
    return check;
}

std::string RememberedPassword() {
    return CurrentSecretStore()->Lookup(LoginPasswordSecret).value_or(std::string());
}

RememberStatus RememberPassword(bool remember, const std::string& password) {
    const std::shared_ptr<SecretStore> store = CurrentSecretStore();
    RememberStatus status;
    // Remembering an empty password removes the stored one rather than storing "".
    status.saved = remember && !password.empty() ? store->Store(LoginPasswordSecret, password)
                                                 : store->Remove(LoginPasswordSecret);
    // persistent is true only when the save succeeded and the store outlives the session.
    status.persistent = status.saved && store->Persistent();
    if (!status.saved) {
        status.message = remember ? "无法把密码保存到密钥环。" : "无法从密钥环中删除记住的密码。";
        ReportFailure(status.message);
    }
    return status;
}

bool AutomaticLoginMatches(const TSysUserInfoRec& account) {
    const std::string remembered = RememberedPassword();
    return !remembered.empty() && CheckLogin(account.userName, remembered, account).signedIn;
}

bool RememberedPasswordsPersist() {
    return CurrentSecretStore()->Persistent();
}

} // namespace korim
