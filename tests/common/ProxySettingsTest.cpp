/*
 * Tests how the [proxy] section of system.ini reaches the process-wide proxy globals and where the
 * password is kept. LoadProxySettings moves a password from the file into the shared SecretStore,
 * and SaveProxyPassword writes new ones there. When only a session store exists, both fall back to
 * the file, which is then readable by its owner only. Failures come back in ProxyPasswordStatus
 * and on the status sink. Further tests read the desktop proxy from the proxy environment
 * variables, override it per process with SetProcessProxy, and post through a TestProxy to see the
 * settings used on the wire.
 */
#include "common/service/ProxySettings.h"

#include "common/service/ServicePoster.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/TestProxy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace korim {
namespace {

// Both spellings of each variable are listed, since the desktop-proxy cases rely on lower case
// winning over upper case.
const char* const ProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                      "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};

// Clears the proxy variables of the environment and puts them back afterwards.
class ScopedProxyEnvironment {
public:
    // Saves what is set and clears all six, so a test sees no desktop proxy unless it calls Set.
    ScopedProxyEnvironment() {
        for (const char* name : ProxyVariables) {
            if (const char* value = std::getenv(name))
                saved_[name] = value;
            unsetenv(name);
        }
    }
    // Puts back exactly the saved variables and removes any that a test added.
    ~ScopedProxyEnvironment() {
        for (const char* name : ProxyVariables) {
            auto found = saved_.find(name);
            if (found == saved_.end())
                unsetenv(name);
            else
                setenv(name, found->second.c_str(), 1);
        }
    }
    // Replaces the whole set: variables not named in values end up unset, so one case's variables
    // never leak into the next.
    void Set(const std::map<std::string, std::string>& values) {
        for (const char* name : ProxyVariables)
            unsetenv(name);
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    // Values present when the object was built, keyed by variable name; unset variables have no
    // entry.
    std::map<std::string, std::string> saved_;
};

using IniLines = std::vector<std::pair<std::string, std::string>>;

// Each test has its own program folder, a keyring of its own, a clean proxy
// environment and the proxy globals put back afterwards.
class ProxySettingsTest : public test::ServiceFixture {
protected:
    // AppPath points at the temporary folder, so IniFile and the code under test use the same
    // system.ini. The keyring is exposed through store, and any process proxy left over from
    // before is dropped.
    void SetUp() override {
        ServiceFixture::SetUp();
        AppPath.Set(dir_.path());
        keyring_.emplace(test::ScopedSecretStore::Kind::Keyring);
        store = keyring_->shared();
        ResetProcessProxy();
    }
    void TearDown() override {
        ResetProcessProxy();
        // The listener is cleared because a test installs a lambda that captures one of its locals
        // by reference; that lambda would dangle after the test.
        SetProcessProxyListener(nullptr);
        keyring_.reset();
        ServiceFixture::TearDown();
    }

    // The path is joined without a separator, so dir_.path() must end with one.
    std::string IniFile() const { return dir_.path() + "system.ini"; }

    // Truncates the file and writes CRLF lines: an [IsShow] section first, then [proxy] with the
    // given keys in order. With no keys, only the [proxy] header is written.
    void WriteProxySection(const IniLines& keys) {
        std::ofstream file(IniFile(), std::ios::binary | std::ios::trunc);
        file << "[IsShow]\r\nmaxErrCount=10\r\n[proxy]\r\n";
        for (const auto& [key, value] : keys)
            file << key << "=" << value << "\r\n";
    }

    // Snapshot of the six proxy globals, comparable with == so that one EXPECT_EQ checks them all.
    struct ProxyGlobals {
        bool enabled;
        std::string server;
        int port;
        bool basic;
        std::string user;
        std::string password;
        bool operator==(const ProxyGlobals&) const = default;
    };
    static ProxyGlobals Globals() {
        return {ProxyEnabled,   ProxyServer.Get(), ProxyPort,
                ProxyBasicAuth, ProxyUser.Get(),   ProxyPassword.Get()};
    }

    // The shared keyring from SetUp; tests query it directly and SetSecretStore can put it back.
    std::shared_ptr<SecretStore> store;
    // Built before SetUp and destroyed after TearDown, so the environment stays clean for the
    // whole test.
    ScopedProxyEnvironment environment;

private:
    test::ScopedSettings settings_;
    test::TempDir dir_;
    // Optional, so it is created in SetUp and released in TearDown before the service fixture is
    // torn down.
    std::optional<test::ScopedSecretStore> keyring_;
};

TEST_F(ProxySettingsTest, LoadFillsTheGlobalsFromTheProxySection) {
    struct Case {
        const char* name;
        IniLines keys;
        bool enabled;
        std::string server;
        int port;
        bool basic;
        std::string user;
        std::string password;
    };
    // Blanks around the server are trimmed, so " p.example " loads as "p.example". A port of 0, a
    // port that is not a number such as "80a", or an empty server leave the proxy off. Basic
    // authentication only counts with a user. With useProxy 0, the user and password are still
    // loaded.
    const std::vector<Case> cases = {
        {"proxy with basic authentication",
         {{"useProxy", "1"},
          {"proxyServer", " p.example "},
          {"proxyPort", "8080"},
          {"BasicAuthention", "1"},
          {"proxyUser", "u"},
          {"proxyPassword", "pw"}},
         true,
         "p.example",
         8080,
         true,
         "u",
         "pw"},
        {"port 0: no proxy is used",
         {{"useProxy", "1"},
          {"proxyServer", "p.example"},
          {"proxyPort", "0"},
          {"BasicAuthention", "1"},
          {"proxyUser", "u"},
          {"proxyPassword", "pw"}},
         false,
         "p.example",
         0,
         false,
         "",
         ""},
        {"a port that is no number reads as 0",
         {{"useProxy", "1"}, {"proxyServer", "p.example"}, {"proxyPort", "80a"}},
         false,
         "p.example",
         0,
         false,
         "",
         ""},
        {"no server: no proxy is used",
         {{"useProxy", "1"}, {"proxyServer", ""}, {"proxyPort", "8080"}},
         false,
         "",
         8080,
         false,
         "",
         ""},
        {"basic authentication without a user is not sent",
         {{"useProxy", "1"},
          {"proxyServer", "p.example"},
          {"proxyPort", "8080"},
          {"BasicAuthention", "1"},
          {"proxyUser", ""},
          {"proxyPassword", "pw"}},
         true,
         "p.example",
         8080,
         false,
         "",
         "pw"},
        {"basic authentication off: user and password stay empty",
         {{"useProxy", "1"},
          {"proxyServer", "p.example"},
          {"proxyPort", "8080"},
          {"BasicAuthention", "0"},
          {"proxyUser", "u"},
          {"proxyPassword", "pw"}},
         true,
         "p.example",
         8080,
         false,
         "",
         ""},
        {"useProxy 0: everything is loaded, nothing used",
         {{"useProxy", "0"},
          {"proxyServer", "p.example"},
          {"proxyPort", "8080"},
          {"BasicAuthention", "1"},
          {"proxyUser", "u"},
          {"proxyPassword", "pw"}},
         false,
         "p.example",
         8080,
         false,
         "u",
         "pw"},
        {"no proxy section", {}, false, "", 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no stored secret and with stale globals. The expected values
        // therefore show what LoadProxySettings writes or clears.
        store->Remove(ProxyPasswordSecret);
        WriteProxySection(c.keys);
        ProxyEnabled = true;
        ProxyBasicAuth = true;
        ProxyUser.Set("stale");
        ProxyPassword.Set("stale");
        LoadProxySettings();
        EXPECT_EQ(Globals(),
                  (ProxyGlobals{c.enabled, c.server, c.port, c.basic, c.user, c.password}));
        // After every load the password key in the file is blank, whatever the case.
        EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "");
    }
}

TEST_F(ProxySettingsTest, ThePasswordMovesFromTheFileToTheSecretStore) {
    WriteProxySection({{"useProxy", "1"},
                       {"proxyServer", "p.example"},
                       {"proxyPort", "8080"},
                       {"BasicAuthention", "1"},
                       {"proxyUser", "u"},
                       {"proxyPassword", "密码"}});
    LoadProxySettings();
    EXPECT_EQ(store->Lookup(ProxyPasswordSecret), std::optional<std::string>("密码"));
    TStringList file;
    ASSERT_TRUE(file.LoadFromFile(IniFile()));
    EXPECT_NE(file.IndexOf("proxyPassword="), -1); // the key stays, blank
    // Pos returns 0 when the text is absent, so the password is gone from the whole file.
    EXPECT_EQ(Pos("密码", file.Text()), 0u);
    EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyUser"), "u");

    // Later loads find it in the store.
    ProxyPassword.Set("");
    // With the global cleared and the file blank, the value can only come from the store.
    LoadProxySettings();
    EXPECT_EQ(ProxyPassword.Get(), "密码");

    // Saving a new one keeps it out of the file.
    EXPECT_TRUE(WriteIniValue(IniFile(), "proxy", "proxyPassword", "old"));
    StatusCapture capture;
    const ProxyPasswordStatus saved = SaveProxyPassword("new");
    EXPECT_TRUE(saved.Saved);
    EXPECT_TRUE(saved.Persistent);
    EXPECT_EQ(saved.Message, "");
    EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "");
    EXPECT_EQ(store->Lookup(ProxyPasswordSecret), std::optional<std::string>("new"));
    // Saving an empty password removes the secret rather than storing an empty one.
    EXPECT_TRUE(SaveProxyPassword("").Saved);
    EXPECT_EQ(store->Lookup(ProxyPasswordSecret), std::nullopt);
    EXPECT_TRUE(capture.Lines().empty());
}

// Where no keyring answers (an unattended machine without a desktop session)
// the password stays in system.ini, which only its owner may read from then
// on: every later run of the program still has it. The trace says once why.
TEST_F(ProxySettingsTest, WithoutAKeyringThePasswordStaysInTheFileForItsOwnerAlone) {
    // Returns the permission bits of system.ini, for example 0600 for owner read and write.
    auto mode = [this] {
        struct stat info {};
        EXPECT_EQ(::stat(ToSystemPath(IniFile()).c_str(), &info), 0);
        return info.st_mode & 0777;
    };
    const IniLines proxy = {{"useProxy", "1"},     {"proxyServer", "p.example"},
                            {"proxyPort", "8080"}, {"BasicAuthention", "1"},
                            {"proxyUser", "u"},    {"proxyPassword", "密码"}};
    WriteProxySection(proxy);
    // The file starts readable by others, so the test shows that loading narrows the mode.
    ASSERT_EQ(::chmod(ToSystemPath(IniFile()).c_str(), 0644), 0);
    StatusCapture capture;
    // Three simulated program runs. Each loads twice, and the second load in a run must not add
    // another trace note.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // Each run of the program starts with an empty session store.
        test::ScopedSecretStore session(test::ScopedSecretStore::Kind::SessionOnly);
        ProxyPassword.Set("");
        LoadProxySettings();
        EXPECT_EQ(ProxyPassword.Get(), "密码");
        EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "密码");
        EXPECT_EQ(mode(), 0600u);
        LoadProxySettings();
    }
    const auto notes = [&] {
        size_t count = 0;
        for (const std::string& line : capture.Texts(StatusKind::Trace))
            count += Pos("没有可用的密钥环", line) != 0 ? 1 : 0;
        return count;
    };
    // Three runs of two loads each give one note per run, not one per load.
    EXPECT_EQ(notes(), 3u) << "once per run";
    EXPECT_TRUE(capture.Texts(StatusKind::Failure).empty());

    // A password saved where it is typed goes to the file as well.
    test::ScopedSecretStore session(test::ScopedSecretStore::Kind::SessionOnly);
    const ProxyPasswordStatus saved = SaveProxyPassword("新的 pw");
    EXPECT_TRUE(saved.Saved);
    EXPECT_TRUE(saved.Persistent);
    EXPECT_EQ(saved.Message, "");
    EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "新的 pw");
    // Nothing lands in the session store; the file alone holds the password.
    EXPECT_EQ(session->Lookup(ProxyPasswordSecret), std::nullopt);
    LoadProxySettings();
    EXPECT_EQ(ProxyPassword.Get(), "新的 pw");
    EXPECT_EQ(notes(), 4u);
    EXPECT_TRUE(SaveProxyPassword("").Saved);
    EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "");

    // A file that does not exist yet is never readable by others.
    ASSERT_TRUE(DeleteFile(IniFile()));
    EXPECT_TRUE(SaveProxyPassword("x").Saved);
    EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), "x");
    EXPECT_EQ(mode(), 0600u);
    EXPECT_TRUE(capture.Texts(StatusKind::Failure).empty());
}

// A keyring that answers but keeps nothing.
class RefusingSecretStore : public SecretStore {
public:
    // Reports itself persistent but fails every write and removal, so SaveProxyPassword meets a
    // keyring that answers yet refuses.
    bool Persistent() const override { return true; }
    std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
    bool Store(const std::string&, const std::string&) override { return false; }
    bool Remove(const std::string&) override { return false; }
};

// Files of this process cannot grow beyond a few bytes while it lives; this
// makes a write fail even for root, whom file modes do not stop.
class ScopedFileSizeLimit {
public:
    // Saves the current limit and ignores SIGXFSZ, so an oversized write fails instead of ending
    // the process. It then lowers only the soft limit, to 8 bytes.
    ScopedFileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores the limit before the signal handler, the reverse of the constructor.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Not copyable, so the saved limit is restored exactly once.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ProxySettingsTest, AFailedSaveSaysWhatFailedAndReachesTheSink) {
    struct Case {
        const char* name;
        bool storeRefuses;
        bool fileRefuses;
        const char* password;
        std::string message;
    };
    // The file's failure message names the full path of system.ini.
    const std::string fileMessage = "无法清除" + IniFile() + "中的代理密码";
    // When both fail, one message holds both parts, the store's first. The keyring also refuses
    // when asked to forget, that is, when the password is empty.
    const std::vector<Case> cases = {
        {"keyring refuses", true, false, "new", "代理密码无法保存到密钥环"},
        {"keyring refuses to forget", true, false, "", "代理密码无法保存到密钥环"},
        {"file cannot be written", false, true, "new", fileMessage},
        {"both", true, true, "new", "代理密码无法保存到密钥环；" + fileMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old password is rewritten in each case, so the final check shows whether this save
        // blanked it.
        WriteProxySection({{"proxyPassword", "old"}});
        if (c.storeRefuses)
            SetSecretStore(std::make_shared<RefusingSecretStore>());
        else
            SetSecretStore(store);
        StatusCapture capture;
        ProxyPasswordStatus status;
        {
            // The limit lives only around the save, so the status capture and the later reads run
            // without it.
            std::optional<ScopedFileSizeLimit> limit;
            if (c.fileRefuses)
                limit.emplace();
            status = SaveProxyPassword(c.password);
        }
        EXPECT_FALSE(status.Saved);
        // Persistent is false on every failure, whether the store or the file failed.
        EXPECT_FALSE(status.Persistent);
        EXPECT_EQ(status.Message, c.message);
        EXPECT_EQ(capture.Texts(StatusKind::Failure), std::vector<std::string>{c.message});
        // The store's failure alone still leaves no password in the file.
        EXPECT_EQ(ReadIniValue(IniFile(), "proxy", "proxyPassword"), c.fileRefuses ? "old" : "");
    }
}

TEST_F(ProxySettingsTest, DesktopProxyFromTheEnvironment) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::string list;
        std::string host;
        int port;
    };
    // The same proxy for both schemes collapses to one entry; otherwise entries are written as
    // scheme=host:port joined by ";". A scheme prefix, path and user:password are dropped, and a
    // missing port becomes 80. Both no_proxy * and no variables at all give an empty list.
    const std::vector<Case> cases = {
        {"one proxy for all schemes",
         {{"http_proxy", "http://proxy.example:8080/"}, {"https_proxy", "proxy.example:8080"}},
         "proxy.example:8080",
         "proxy.example",
         8080},
        {"upper-case name, http only",
         {{"HTTP_PROXY", "proxy.example:3128"}},
         "http=proxy.example:3128",
         "proxy.example",
         3128},
        {"lower case wins",
         {{"http_proxy", "low.example:1"}, {"HTTP_PROXY", "up.example:2"}},
         "http=low.example:1",
         "low.example",
         1},
        {"a proxy per scheme, user and password dropped",
         {{"http_proxy", "http://user:pw@a.example:3128"},
          {"https_proxy", "http://b.example:8443/"}},
         "http=a.example:3128;https=b.example:8443",
         "a.example",
         3128},
        {"no http entry: the list is split at its first colon",
         {{"https_proxy", "b.example:8443"}},
         "https=b.example:8443",
         "https=b.example",
         8443},
        {"no port: the HTTP port",
         {{"http_proxy", "http://proxy.example"}},
         "http=proxy.example:80",
         "proxy.example",
         80},
        {"no_proxy * means none",
         {{"http_proxy", "proxy.example:8080"}, {"no_proxy", "*"}},
         "",
         "",
         0},
        {"no proxy variables", {}, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.Set(c.variables);
        EXPECT_EQ(QueryIEProxy(), c.list);
        // Stale starting values show that GetIEProxyFor writes both outputs even when it finds
        // nothing.
        std::string host = "stale";
        int port = -1;
        GetIEProxyFor("http", host, port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(ProxyForSchemeTest, ProxyListForms) {
    struct Case {
        std::string list;
        std::string host;
        int port;
    };
    // A plain host:port serves every scheme. Without an http= entry, the list is split at its
    // first colon. A list with no colon gives an empty host and port 0.
    const std::vector<Case> cases = {
        {"proxy.example:8080", "proxy.example", 8080},
        {"http=h1.example:81;https=h2.example:82", "h1.example", 81},
        {"ftp=f.example:21;http=h1.example:81", "h1.example", 81},
        {"https=h2.example:82;ftp=f.example:21", "https=h2.example", 0},
        {"proxy.example", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string host;
        // Starting at -1 shows that the port is written in each case, the empty list included.
        int port = -1;
        ProxyForScheme(c.list, "http", host, port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST_F(ProxySettingsTest, SetProcessProxyReplacesTheDesktopsUntilReset) {
    environment.Set({{"http_proxy", "desk.example:3128"}, {"https_proxy", "desk.example:3128"}});
    int announced = 0;
    SetProcessProxyListener([&] { ++announced; });

    // A value of only whitespace means direct access, even though the environment names a proxy.
    SetProcessProxy("  \t ");
    EXPECT_EQ(QueryIEProxy(), ""); // direct access
    SetProcessProxy("own.example:9000");
    EXPECT_EQ(QueryIEProxy(), "own.example:9000");
    std::string host;
    int port = 0;
    GetIEProxyFor("http", host, port);
    EXPECT_EQ(host, "own.example");
    EXPECT_EQ(port, 9000);
    // Two SetProcessProxy calls, two notifications to the listener.
    EXPECT_EQ(announced, 2);

    // Dropping the override brings back the desktop's list from the environment.
    ResetProcessProxy();
    EXPECT_EQ(QueryIEProxy(), "desk.example:3128");
}

TEST_F(ProxySettingsTest, ServiceRequestsGoThroughTheConfiguredProxy) {
    // A local proxy that demands basic credentials and records every request it sees.
    TestProxy proxy;
    proxy.requireBasicAuth("proxyuser", "secret");
    proxy.start();
    ServiceHost.Set(service.hostAndPort());
    MaxErrCount = 0;
    // The service answers "ok" on this path, so a reply of "ok" means the POST got through.
    service.handle("/es/UserFactory.ashx", [](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = "ok";
        return reply;
    });
    struct Case {
        const char* name;
        std::string useProxy;
        std::string basic;
        std::string answer;
        size_t atProxy;   // requests the proxy saw
        size_t atService; // requests that reached the service
    };
    const std::vector<Case> cases = {
        {"through the proxy with basic authentication", "1", "1", "ok", 1, 1},
        {"without authentication the proxy refuses; the POST is repeated", "1", "0", "", 2, 0},
        {"proxy switched off: direct", "0", "1", "ok", 0, 1},
    };
    // The proxy keeps its requests across cases while the service's are cleared. Proxy counts are
    // therefore taken as the difference from the previous total.
    size_t seenBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        WriteProxySection({{"useProxy", c.useProxy},
                           {"proxyServer", "127.0.0.1"},
                           {"proxyPort", std::to_string(proxy.port())},
                           {"BasicAuthention", c.basic},
                           {"proxyUser", "proxyuser"},
                           {"proxyPassword", "secret"}});
        LoadProxySettings();
        TStringList lines;
        lines.Add("type=sg");
        EXPECT_EQ(PostToService(3, lines), c.answer);
        const auto seen = proxy.requests();
        ASSERT_EQ(seen.size() - seenBefore, c.atProxy);
        for (size_t i = seenBefore; i < seen.size(); ++i) {
            // A request through the proxy carries the full service URL as its target.
            EXPECT_EQ(seen[i].target, service.baseUrl() + "/es/UserFactory.ashx");
            // The Proxy-Authorization header is expected only when basic authentication is on in
            // the file.
            EXPECT_EQ(seen[i].proxyAuthorization,
                      c.basic == "1" ? "Basic cHJveHl1c2VyOnNlY3JldA==" : "");
        }
        seenBefore = seen.size();
        EXPECT_EQ(service.requestsTo("/es/UserFactory.ashx").size(), c.atService);
    }
}

} // namespace
} // namespace korim
