/*
 * Reads system.ini, chaxininfo.ini, the proxy settings and the signed-in account into one
 * SettingsValues the dialog shows, checks the edited copy, and saves by comparing it with the
 * shown copy key by key. KeyWriter collects every file that fails a write without stopping the
 * save. The account change goes to the service and only an accepted reply changes the signed-in
 * record. Changed values are also pushed into the process-wide settings.
 */
#include "client/SettingsModel.h"

#include "client/LoginSteps.h"
#include "client/StartupState.h"

#include "common/service/ProxySettings.h"
#include "common/service/ServicePoster.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <exception>

namespace korim {

namespace {

constexpr const char* AccountUpdatePath = "/es//UserFactory.ashx";
// Shown for a missing DisplayNum key; text that is no number is saved as 10 instead
// (DisplayNumValue).
constexpr int DefaultDisplayNumShown = 20;

int ReadInt(const std::string& file, const char* section, const char* key, int def) {
    return StrToIntDef(ReadIniValue(file, section, key), def);
}

// [IsShow] flags are on when missing or any non-zero number.
bool ReadFlag(const std::string& file, const char* key) {
    return ReadInt(file, "IsShow", key, 1) != 0;
}

const char* FlagText(bool on) {
    return on ? "1" : "0";
}

// Writes one key and remembers the file when it could not be written.
class KeyWriter {
public:
    explicit KeyWriter(SettingsSaveResult& result) : result_(result) {}
    void Write(const std::string& file, const char* section, const char* key,
               const std::string& value) {
        // A file is listed once however many of its keys fail.
        if (!WriteIniValue(file, section, key, value)) {
            for (const std::string& failed : result_.writeFailures)
                if (failed == file)
                    return;
            result_.writeFailures.push_back(file);
        }
    }
    // Only operator== is needed of T; the value text is built by the caller even when nothing is
    // written.
    template <typename T>
    void WriteChanged(const T& shown, const T& edited, const std::string& file, const char* section,
                      const char* key, const std::string& value) {
        if (!(shown == edited))
            Write(file, section, key, value);
    }

private:
    // The caller's result, which must outlive the writer.
    SettingsSaveResult& result_;
};

// Key name and member pointer paired, so trimming, comparing and writing walk the same eight
// fields in one order.
struct AgencyKey {
    const char* key;
    std::string AgencyInfo::*field;
};
// The order in which the block is written.
constexpr AgencyKey AgencyKeys[] = {
    {"KjcxCXJG", &AgencyInfo::KjcxCXJG},         {"KjcxTXDZ", &AgencyInfo::KjcxTXDZ},
    {"KjcxFZR", &AgencyInfo::KjcxFZR},           {"KjcxLXR", &AgencyInfo::KjcxLXR},
    {"KjcxPostCode", &AgencyInfo::KjcxPostCode}, {"KjcxFax", &AgencyInfo::KjcxFax},
    {"KjcxPhone", &AgencyInfo::KjcxPhone},       {"KjcxMail", &AgencyInfo::KjcxMail},
};

AgencyInfo TrimmedAgency(AgencyInfo info) {
    for (const AgencyKey& k : AgencyKeys)
        info.*k.field = Trim(info.*k.field);
    return info;
}

} // namespace

std::set<int> ParseSearchFields(const std::string& list) {
    std::set<int> fields;
    size_t start = 0;
    // Running until start passes the end handles the item after a trailing comma and makes "" one
    // empty item. Items are trimmed, non-numbers become -1, and values outside 0..3 are dropped:
    // "2, 1,9,x,1" gives {1,2}.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const int item = StrToIntDef(Trim(list.substr(start, comma - start)), -1);
        if (item >= 0 && item < SearchFieldCount)
            fields.insert(item);
        start = comma + 1;
    }
    // 0 stands for all fields, so "1,0" collapses to {0}.
    if (fields.count(0))
        return {0};
    return fields;
}

std::string SearchFieldsText(const std::set<int>& fields) {
    if (fields.count(0))
        return "0";
    std::string text;
    // The set iterates in ascending order, so {2,1} gives "1,2".
    for (int item : fields)
        text += (text.empty() ? "" : ",") + IntToStr(item);
    return text;
}

int DisplayNumValue(const std::string& text) {
    // " 30 " gives 30, "abc" gives 10.
    return StrToIntDef(Trim(text), 10);
}

SettingsValues ReadSettingsValues(const std::string& appPath, const TSysUserInfoRec& account) {
    const std::string ini = appPath + "system.ini";
    SettingsValues v;
    v.displayNum = IntToStr(ReadInt(ini, "DisplayPara", "DisplayNum", DefaultDisplayNumShown));
    v.bestTop = ReadInt(ini, "IsShow", "bestTop", 2);
    // Inverted: a missing or 0 ShowTip ticks the box.
    v.showTip = ReadInt(ini, "IsShow", "ShowTip", 0) == 0;
    v.reportType = ReadInt(ini, "IsShow", "ReportType", 2);
    v.autoOrgExt = ReadInt(ini, "IsShow", "autoOrgExt", 2);
    v.autoEnOrgExt = ReadFlag(ini, "autoEnOrgExt");
    v.autoLogin = ReadInt(ini, "IsShow", "autoLogin", 0);
    v.autoEnDictExt = ReadFlag(ini, "autoEnDictExt");
    v.autoKeyExt = ReadInt(ini, "IsShow", "autoKeyExt", 1);
    v.searchFields = ParseSearchFields(ReadIniValue(ini, "IsShow", "ztSearchFld"));
    // The flag is read from the key "autoEnPersonExtInt".
    v.autoEnPersonExt = ReadFlag(ini, "autoEnPersonExtInt");
    v.reportSavePath = ReadIniValue(ini, "SavePath", "ReportSavePath");
    // The default only fills the shown value; a save writes the path only when the user changes
    // it.
    if (v.reportSavePath.empty())
        v.reportSavePath = appPath + "Report/";

    v.proxy = LoadProxyValues();

    v.agency = ReadAgencyInfo(appPath + "chaxininfo.ini", account);
    // Mail and unit come from the account, not the files; the password boxes start empty.
    v.mail = account.linkmail;
    v.unitName = account.unitname;
    return v;
}

SettingsCheck CheckSettingsValues(const SettingsValues& edited, const TSysUserInfoRec& account) {
    if (Trim(edited.mail).empty())
        return {"Email不能为空！", SettingsField::Mail};
    // Checks run in order on trimmed text and the first failure is returned; a new password with
    // an empty confirmation already fails here.
    if (Trim(edited.newPassword) != Trim(edited.confirmPassword))
        return {"新密码不一致！", SettingsField::NewPassword};
    // A new password is taken only from someone who knows the current one.
    if (!Trim(edited.confirmPassword).empty() &&
        Trim(edited.currentPassword) != Trim(account.userPass))
        return {"当前密码不正确！", SettingsField::CurrentPassword};
    if (Trim(edited.unitName).empty())
        return {"单位名称不能为空！", SettingsField::UnitName};
    return {};
}

AccountUpdate PlanAccountUpdate(const SettingsValues& shown, const SettingsValues& edited,
                                const TSysUserInfoRec& account) {
    AccountUpdate update;
    update.mail = Trim(edited.mail);
    update.unitName = Trim(edited.unitName);
    const std::string newPassword = Trim(edited.confirmPassword);
    // The confirmation box supplies the new password; empty keeps the account's own.
    update.password = newPassword.empty() ? account.userPass : newPassword;
    // Both sides trimmed, so whitespace-only edits or retyping the current password send nothing.
    update.needed = update.mail != Trim(shown.mail) || update.unitName != Trim(shown.unitName) ||
                    update.password != account.userPass;
    return update;
}

std::string UpdateAccount(int uid, const std::string& mail, const std::string& password,
                          const std::string& unitName) {
    TStringList lines;
    lines.Add("type=surs");
    lines.Add("utype=4");
    lines.Add("uid=" + IntToStr(uid));
    // Text values are UTF-8 encoded; the uid goes as a decimal number.
    lines.Add("userPass=" + Utf8Encode(password));
    lines.Add("linkmail=" + Utf8Encode(mail));
    lines.Add("unitName=" + Utf8Encode(unitName));
    // A std::exception is traced and turned into "", which SaveSettingsValues counts as not
    // accepted.
    try {
        const RequestBudget budget = ServiceRequestBudget();
        HttpClient client;
        PrepareServiceClient(client, 0, budget);
        const std::string reply = PostRepeatingOnce(
            client, "http://" + ServiceHost.Get() + AccountUpdatePath, FormBody(lines));
        return Trim(Utf8Decode(reply));
    } catch (const std::exception& e) {
        ReportStatus(StatusKind::Trace, std::string("account update: ") + e.what());
        return std::string();
    }
}

// Every write is attempted even after one fails; the account outcome is reported apart from saved.
SettingsSaveResult SaveSettingsValues(const std::string& appPath, const SettingsValues& shown,
                                      const SettingsValues& edited) {
    SettingsSaveResult result;
    KeyWriter out(result);
    const std::string ini = appPath + "system.ini";

    // Compared as numbers: shown "20" against edited "abc" writes 10; " 20" against "20" writes
    // nothing.
    if (DisplayNumValue(edited.displayNum) != DisplayNumValue(shown.displayNum))
        out.Write(ini, "DisplayPara", "DisplayNum", IntToStr(DisplayNumValue(edited.displayNum)));
    out.WriteChanged(shown.autoOrgExt, edited.autoOrgExt, ini, "IsShow", "autoOrgExt",
                     IntToStr(edited.autoOrgExt));
    out.WriteChanged(shown.autoKeyExt, edited.autoKeyExt, ini, "IsShow", "autoKeyExt",
                     IntToStr(edited.autoKeyExt));
    if (edited.autoLogin != shown.autoLogin) {
        out.Write(ini, "IsShow", "autoLogin", IntToStr(edited.autoLogin));
        // The process-wide value changes even when the key could not be written.
        AutoLoginValue = edited.autoLogin;
        // Nothing is remembered any more: the keyring forgets the password now.
        if (edited.autoLogin == AutoLoginOff)
            RememberPassword(false, std::string());
    }
    // Stored inverted: "0" when the box is ticked.
    out.WriteChanged(shown.showTip, edited.showTip, ini, "IsShow", "ShowTip",
                     edited.showTip ? "0" : "1");

    const TSysUserInfoRec account = SysUserInfoRec.Get();
    const AccountUpdate update = PlanAccountUpdate(shown, edited, account);
    if (update.needed) {
        result.accountSent = true;
        // Only a trimmed reply of exactly "1" counts.
        result.accountAccepted =
            UpdateAccount(account.uid, update.mail, update.password, update.unitName) == "1";
        if (result.accountAccepted) {
            // Changed only on acceptance, so after a rejection later updates still compare against
            // the old password.
            SysUserInfoRec.Update([&](TSysUserInfoRec& record) {
                record.linkmail = update.mail;
                record.unitname = update.unitName;
                record.userPass = update.password;
            });
        }
    }

    out.WriteChanged(shown.autoEnDictExt, edited.autoEnDictExt, ini, "IsShow", "autoEnDictExt",
                     FlagText(edited.autoEnDictExt));
    out.WriteChanged(shown.autoEnOrgExt, edited.autoEnOrgExt, ini, "IsShow", "autoEnOrgExt",
                     FlagText(edited.autoEnOrgExt));
    out.WriteChanged(shown.autoEnPersonExt, edited.autoEnPersonExt, ini, "IsShow",
                     "autoEnPersonExtInt", FlagText(edited.autoEnPersonExt));
    out.WriteChanged(shown.bestTop, edited.bestTop, ini, "IsShow", "bestTop",
                     IntToStr(edited.bestTop));
    // The path is compared and written untrimmed.
    out.WriteChanged(shown.reportSavePath, edited.reportSavePath, ini, "SavePath", "ReportSavePath",
                     edited.reportSavePath);

    if (edited.proxy != shown.proxy) {
        // Any proxy change rewrites the whole [proxy] block.
        for (const auto& [key, value] : ProxyIniValues(edited.proxy))
            out.Write(ini, "proxy", key, value);
        if (edited.proxy.password != shown.proxy.password) {
            const ProxyPasswordStatus kept = SaveProxyPassword(edited.proxy.password);
            // This entry is the store's message, not a file name.
            if (!kept.Saved)
                result.writeFailures.push_back(kept.Message);
        }
        // Reloaded, then applied to the process: server:port only when enabled with a server and a
        // port above 0, else an empty proxy.
        LoadProxySettings();
        const bool use = ProxyEnabled && !ProxyServer.Get().empty() && ProxyPort > 0;
        SetProcessProxy(use ? ProxyServer.Get() + ":" + IntToStr(ProxyPort) : std::string());
    }

    if (edited.searchFields != shown.searchFields) {
        const std::string fields = SearchFieldsText(edited.searchFields);
        // The process-wide value is set before the write, whatever its outcome.
        ZtSearchFld.Set(fields);
        out.Write(ini, "IsShow", "ztSearchFld", fields);
    }
    // Word is the one type the dialog offers: every save sets it, also over
    // -1 (ask for the format).
    ReportType = SavedReportType;
    out.Write(ini, "IsShow", "ReportType", IntToStr(SavedReportType));

    const AgencyInfo agency = TrimmedAgency(edited.agency);
    // Both sides trimmed; a change writes all eight keys in AgencyKeys order, with trimmed values.
    if (agency != TrimmedAgency(shown.agency)) {
        const std::string chaxin = appPath + "chaxininfo.ini";
        // Once the file exists every value comes from it: write the whole block.
        for (const AgencyKey& k : AgencyKeys)
            out.Write(chaxin, "chain_info", k.key, agency.*k.field);
        KjcxAgency.Set(agency);
    }
    // A rejected account update leaves saved true; callers read accountSent and accountAccepted
    // for it.
    result.saved = result.writeFailures.empty();
    return result;
}

} // namespace korim
