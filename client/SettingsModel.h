#pragma once
// What the settings dialog shows and saves, without a window: the values read
// from the settings files and the account, the checks before anything is
// written, the account update, and the writes of the keys that changed.
#include "client/MainFrame.h"
#include "common/service/ProxySettings.h"
#include "common/settings/UserInfo.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace korim {

// The pages of the settings dialog, in the order an opener may choose them
// by.
enum SettingsPage {
    PageParameters = 0, // "参数"
    PageSave,           // "保存"
    PageOrgExtension,   // "机构扩展"
    PageLogin,          // "登录"
    PageProxy,          // "代理"
    PageTopicExtension, // "主题词扩展"
    PageAgency,         // "查新机构"
    PagePersonExtension,
    PageAccount, // "帐户管理"
    SettingsPageCount
};

// The items of the topic search fields; 0 ("全部字段") stands for all of them.
inline constexpr int SearchFieldCount = 4;

struct SettingsValues {
    // system.ini [DisplayPara] and [IsShow]
    std::string displayNum; // the list's text: a number, else 10 is saved
    int bestTop = 2;
    bool showTip = true; // ticked when ShowTip is 0
    int reportType = 2;  // -1 asks, 0..2 a format; a save sets SavedReportType
    int autoOrgExt = 2;
    bool autoEnOrgExt = true;
    int autoLogin = 0;
    bool autoEnDictExt = true;
    int autoKeyExt = 1;
    std::set<int> searchFields; // ticked items of the topic search fields
    bool autoEnPersonExt = true;
    // [SavePath]
    std::string reportSavePath;
    // [proxy], the password in the secret store
    ProxyValues proxy;
    // chaxininfo.ini [chain_info]
    AgencyInfo agency;
    // the account page
    std::string mail;
    std::string unitName;
    std::string currentPassword; // typed again to change the password
    std::string newPassword;
    std::string confirmPassword;

    bool operator==(const SettingsValues&) const = default;
};

// The values as the settings files, the secret store and the account give
// them now; a missing key shows the default the rest of the client uses.
SettingsValues ReadSettingsValues(const std::string& appPath, const TSysUserInfoRec& account);

// ztSearchFld as the ticked items: numbers 0..3 of the comma list; with 0
// among them, 0 alone.
std::set<int> ParseSearchFields(const std::string& list);
// The ticked items as ztSearchFld: "0" when 0 is ticked, else the numbers in
// order joined by ","; "" when none.
std::string SearchFieldsText(const std::set<int>& fields);
// The combo's text as DisplayNum: the number, 10 when it is not one.
int DisplayNumValue(const std::string& text);

// Which field a failed check points at.
enum class SettingsField { None, Mail, NewPassword, CurrentPassword, UnitName, SavePath };
struct SettingsCheck {
    std::string message; // "" : the values may be saved
    SettingsField field = SettingsField::None;
};
// The checks of the account page, before anything is written.
SettingsCheck CheckSettingsValues(const SettingsValues& edited, const TSysUserInfoRec& account);

// Whether the account page asks the service for an update, and with what.
struct AccountUpdate {
    bool needed = false;
    std::string mail;
    std::string password; // the new password, or the account's own
    std::string unitName;
};
AccountUpdate PlanAccountUpdate(const SettingsValues& shown, const SettingsValues& edited,
                                const TSysUserInfoRec& account);

// Posts the account update ("type=surs&utype=4") for the user id; the reply as
// program text, trimmed; "" when the service could not be reached (a failed
// post is repeated once).
std::string UpdateAccount(int uid, const std::string& mail, const std::string& password,
                          const std::string& unitName);

// How one save ended.
struct SettingsSaveResult {
    bool saved = false;       // every changed key was written
    bool accountSent = false; // the account update went out
    bool accountAccepted = false;
    std::vector<std::string> writeFailures; // files that could not be written
};

// The report type every save writes: Word, the one type the dialog offers.
inline constexpr int SavedReportType = 2;

// Writes the keys whose values differ from the shown ones (each by its name;
// the novelty agency block as a whole when any of it changed) and the report
// type SavedReportType, whatever it was; puts the changed values into the
// process-wide settings, sends the account update when the mail, organisation
// or password changed and, once the service accepted it, changes the
// signed-in account. The caller has run the checks.
SettingsSaveResult SaveSettingsValues(const std::string& appPath, const SettingsValues& shown,
                                      const SettingsValues& edited);

} // namespace korim
