#include "common/service/ProxySettings.h"

#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Guarded.h"
#include "platform/Http.h"
#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <cstdlib>
#include <mutex>

namespace korim {

namespace {

constexpr const char* ProxySection = "proxy";

std::string SystemIniFile() {
    return AppPath.Get() + "system.ini";
}

// Without a keyring that outlives the session a password stays in the file.
// The file that holds (or is about to hold) it is its owner's alone, from
// before the password is in it; the trace says once why it is there.
void KeepSecretInFile(SecretStore& store, const std::string& iniFile) {
    if (store.FirstNoteWithoutKeyring())
        ReportStatus(StatusKind::Trace,
                     "没有可用的密钥环：代理密码保留在" + iniFile + "中，仅本用户可读");
    if (!FileExists(iniFile))
        WritePrivateFileBytes(iniFile, "");
    if (!MakeFilePrivate(iniFile))
        ReportFailure("无法把" + iniFile + "设为仅本用户可读");
}

// A password still found in the file goes to a keyring, and the file forgets
// it; without a keyring it stays in the file. The store's value is the
// password once it holds it.
std::string ProxyPasswordOf(const std::string& iniFile) {
    const std::shared_ptr<SecretStore> store = CurrentSecretStore();
    const std::string inFile = ReadIniValue(iniFile, ProxySection, "proxyPassword");
    if (!store->Persistent()) {
        if (inFile.empty())
            return store->Lookup(ProxyPasswordSecret).value_or("");
        KeepSecretInFile(*store, iniFile);
        return inFile;
    }
    if (inFile.empty())
        return store->Lookup(ProxyPasswordSecret).value_or("");
    // Blanked only once a keyring that persists holds it.
    if (store->Store(ProxyPasswordSecret, inFile) && store->Persistent() &&
        !WriteIniValue(iniFile, ProxySection, "proxyPassword", ""))
        ReportStatus(StatusKind::Failure, "代理密码仍在" + iniFile + "中，无法清除");
    return inFile;
}

// The process proxy once SetProcessProxy ran; before, the environment's.
struct ProcessProxyState {
    std::mutex mutex;
    bool set = false;
    std::string list; // "" : direct access
    Guarded<ProcessProxyListener> listener;
};

ProcessProxyState& ProcessProxy() {
    static ProcessProxyState state;
    return state;
}

std::string Environment(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    if (value == nullptr || *value == '\0')
        value = std::getenv(upper);
    return value ? Trim(value) : std::string();
}

// "http://user:secret@host:3128/" and "host:3128" both give "host:3128"; a
// missing port is the HTTP port.
std::string ProxyAddress(std::string value) {
    if (const size_t scheme = value.find("://"); scheme != std::string::npos)
        value.erase(0, scheme + 3);
    if (const size_t path = value.find('/'); path != std::string::npos)
        value.erase(path);
    if (const size_t at = value.rfind('@'); at != std::string::npos)
        value.erase(0, at + 1);
    if (value.empty())
        return value;
    if (value.find(':') == std::string::npos)
        value += ":80";
    return value;
}

} // namespace

void LoadProxySettings() {
    const std::string file = SystemIniFile();
    const std::string server = ReadIniValue(file, ProxySection, "proxyServer");
    const int port = StrToIntDef(ReadIniValue(file, ProxySection, "proxyPort"), 0);
    const std::string user = ReadIniValue(file, ProxySection, "proxyUser");
    const std::string password = ProxyPasswordOf(file);
    const bool use = StrToIntDef(ReadIniValue(file, ProxySection, "useProxy"), 0) == 1;
    const bool basic = StrToIntDef(ReadIniValue(file, ProxySection, "BasicAuthention"), 0) == 1;

    bool enabled = false;
    bool basicAuth = false;
    std::string proxyUser;
    std::string proxyPassword;
    if (use) {
        enabled = !server.empty() && port > 0;
        if (enabled && basic) {
            proxyUser = user;
            proxyPassword = password;
            basicAuth = !user.empty();
        }
    } else {
        // Kept for the proxy dialog, though no client gets a proxy.
        proxyUser = user;
        proxyPassword = password;
    }
    ProxyServer.Set(server);
    ProxyPort = port;
    ProxyUser.Set(proxyUser);
    ProxyPassword.Set(proxyPassword);
    ProxyBasicAuth = basicAuth;
    ProxyEnabled = enabled;
}

ProxyValues LoadProxyValues() {
    LoadProxySettings();
    return {ProxyEnabled,   ProxyServer.Get(), IntToStr(ProxyPort),
            ProxyBasicAuth, ProxyUser.Get(),   ProxyPassword.Get()};
}

std::vector<std::pair<const char*, std::string>> ProxyIniValues(const ProxyValues& values) {
    return {{"useProxy", values.use ? "1" : "0"},
            {"proxyServer", values.server},
            {"proxyPort", values.port},
            {"BasicAuthention", values.basicAuth ? "1" : "0"},
            {"proxyUser", values.user}};
}

ProxyPasswordStatus SaveProxyPassword(const std::string& password) {
    const std::shared_ptr<SecretStore> store = CurrentSecretStore();
    const std::string file = SystemIniFile();
    ProxyPasswordStatus status;
    bool stored = false;
    if (store->Persistent()) {
        stored = password.empty() ? store->Remove(ProxyPasswordSecret)
                                  : store->Store(ProxyPasswordSecret, password);
    }
    // No keyring (or one that stopped answering just now): the file keeps
    // what the user typed, as nothing typed may be lost at the program's end.
    if (!store->Persistent()) {
        store->Remove(ProxyPasswordSecret);
        if (!password.empty())
            KeepSecretInFile(*store, file);
        status.Saved = WriteIniValue(file, ProxySection, "proxyPassword", password);
        status.Persistent = status.Saved;
        if (!status.Saved) {
            status.Message = "代理密码无法保存到" + file;
            ReportFailure(status.Message);
        }
        return status;
    }
    // A keyring: the file never keeps a password in the clear, whatever the
    // keyring did.
    const bool fileClean = ReadIniValue(file, ProxySection, "proxyPassword").empty() ||
                           WriteIniValue(file, ProxySection, "proxyPassword", "");
    status.Saved = stored && fileClean;
    status.Persistent = status.Saved;
    if (!stored)
        status.Message = "代理密码无法保存到密钥环";
    if (!fileClean)
        status.Message +=
            (status.Message.empty() ? "" : "；") + std::string("无法清除") + file + "中的代理密码";
    if (!status.Saved)
        ReportFailure(status.Message);
    return status;
}

void ApplyProxyToHttp(HttpClient* client, const std::string& server, int port,
                      const std::string& user, const std::string& password, bool basic) {
    if (client == nullptr || !ProxyEnabled || server.empty() || port <= 0)
        return;
    client->SetProxy(server, port);
    if (basic && !user.empty())
        client->SetProxyBasicAuth(user, password);
}

void ApplyProxySettings(HttpClient& client) {
    ApplyProxyToHttp(&client, ProxyServer.Get(), ProxyPort, ProxyUser.Get(), ProxyPassword.Get(),
                     ProxyBasicAuth);
}

void SetProcessProxy(const std::string& proxyText) {
    ProcessProxyState& state = ProcessProxy();
    ProcessProxyListener listener;
    {
        std::lock_guard lock(state.mutex);
        state.set = true;
        state.list = Trim(proxyText).empty() ? std::string() : proxyText;
        listener = state.listener.Get();
    }
    if (listener)
        listener();
}

ProcessProxyListener SetProcessProxyListener(ProcessProxyListener listener) {
    return ProcessProxy().listener.Exchange(std::move(listener));
}

void ResetProcessProxy() {
    ProcessProxyState& state = ProcessProxy();
    std::lock_guard lock(state.mutex);
    state.set = false;
    state.list.clear();
}

std::string QueryIEProxy() {
    ProcessProxyState& state = ProcessProxy();
    {
        std::lock_guard lock(state.mutex);
        if (state.set)
            return state.list;
    }
    return DesktopProxyList();
}

// One proxy for both schemes gives the all-schemes form "host:port"; otherwise
// each scheme that has one gets its entry: "http=host:port;https=host:port".
std::string DesktopProxyList() {
    if (Environment("no_proxy", "NO_PROXY") == "*")
        return std::string();
    const std::string http = ProxyAddress(Environment("http_proxy", "HTTP_PROXY"));
    const std::string https = ProxyAddress(Environment("https_proxy", "HTTPS_PROXY"));
    if (http == https)
        return http;
    std::string list;
    if (!http.empty())
        list = "http=" + http;
    if (!https.empty())
        list += (list.empty() ? "" : ";") + ("https=" + https);
    return list;
}

void GetIEProxyFor(const std::string& scheme, std::string& host, int& port) {
    ProxyForScheme(QueryIEProxy(), scheme, host, port);
}

void ProxyForScheme(const std::string& proxyList, const std::string& scheme, std::string& host,
                    int& port) {
    host.clear();
    port = 0;
    if (proxyList.empty())
        return;
    std::string entry = proxyList;
    const std::string key = scheme + "=";
    if (const size_t at = Pos(key, proxyList); at > 0) {
        entry = CopyFrom(proxyList, static_cast<long long>(at + key.size()));
        if (const size_t end = Pos(";", entry); end > 0)
            entry = Copy(entry, 1, static_cast<long long>(end) - 1);
    }
    const size_t colon = Pos(":", entry);
    if (colon == 0)
        return;
    port = StrToIntDef(CopyFrom(entry, static_cast<long long>(colon) + 1), 0);
    host = Copy(entry, 1, static_cast<long long>(colon) - 1);
}

} // namespace korim
