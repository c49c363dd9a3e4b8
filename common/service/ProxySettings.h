#pragma once
// The proxy of system.ini's [proxy] section, the proxy globals it fills
// (Settings.h), and the desktop's proxy, which stands in for Internet
// Explorer's: the process proxy starts as the environment's http_proxy /
// https_proxy (no_proxy "*" meaning none) and SetProcessProxy replaces it.
//
// [proxy] keys: useProxy, proxyServer, proxyPort, BasicAuthention, proxyUser,
// proxyPassword. The password lives in the secret store (SecretStore.h) when
// that is a keyring, never in the file: a value found under proxyPassword is
// moved there and blanked. Without a keyring the password stays under
// proxyPassword, and the file is made readable by its owner alone.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korim {

class HttpClient;

// Name of the proxy password in the secret store.
inline constexpr const char* ProxyPasswordSecret = "proxyPassword";
// What the places where the password is typed say without a keyring.
inline constexpr const char* ProxyKeyringNote =
    "没有可用的密钥环，代理密码保存在system.ini中，仅本用户可读。";

// Fills the proxy globals from AppPath's system.ini.
void LoadProxySettings();

// The [proxy] settings as the places that edit them show them: the port as
// typed (loaded, the decimal number), the password as kept.
struct ProxyValues {
    bool use = false;
    std::string server;
    std::string port;
    bool basicAuth = false;
    std::string user;
    std::string password;

    bool operator==(const ProxyValues&) const = default;
};

// LoadProxySettings, and the globals it filled as values.
ProxyValues LoadProxyValues();

// The [proxy] keys of system.ini with their texts, in the order they are
// written; the password is none of them (SaveProxyPassword keeps it).
std::vector<std::pair<const char*, std::string>> ProxyIniValues(const ProxyValues& values);

// What became of a saved proxy password.
struct ProxyPasswordStatus {
    // Kept (an empty one: forgotten): by the keyring, and system.ini holds
    // none; or, without a keyring, by system.ini.
    bool Saved = false;
    // It outlives the session.
    bool Persistent = false;
    // What went wrong, for the user; "" when it was saved.
    std::string Message;
};

// Keeps the proxy password in the keyring (an empty one removes it) and
// blanks [proxy] proxyPassword in AppPath's system.ini, also when the keyring
// failed. Without a keyring the password goes to proxyPassword, the file
// readable by its owner alone. A failure is also reported to the status sink.
ProxyPasswordStatus SaveProxyPassword(const std::string& password);

// Puts the proxy on the client when ProxyEnabled is on, the server is not
// empty and the port is above 0; basic authentication only with `basic` and a
// user name. Callers pass the proxy globals.
void ApplyProxyToHttp(HttpClient* client, const std::string& server, int port,
                      const std::string& user, const std::string& password, bool basic);
// ApplyProxyToHttp with the proxy globals, as every request of the program does.
void ApplyProxySettings(HttpClient& client);

// Sets the process's proxy list (trimmed empty: direct access) and tells the
// listener. The list keeps the form of QueryIEProxy.
void SetProcessProxy(const std::string& proxyText);
// Called after every SetProcessProxy (the embedded browser follows it).
using ProcessProxyListener = std::function<void()>;
ProcessProxyListener SetProcessProxyListener(ProcessProxyListener listener);
// Forgets SetProcessProxy: the process proxy follows the environment again.
void ResetProcessProxy();

// The process's proxy list: "host:port" for all schemes, or per scheme
// "http=host:port;https=host:port"; "" for direct access.
std::string QueryIEProxy();
// The proxy list the environment's variables give (see the .cpp for the forms).
std::string DesktopProxyList();

// The host and port the process uses as proxy for a scheme ("http"): empty and
// 0 when there is none.
void GetIEProxyFor(const std::string& scheme, std::string& host, int& port);
// The same, read from a proxy list.
void ProxyForScheme(const std::string& proxyList, const std::string& scheme, std::string& host,
                    int& port);

} // namespace korim
