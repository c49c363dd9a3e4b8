// The testservice program's start options: the update offer it makes, the
// client's settings it points at itself (never while a client of that folder
// runs), and what a port in use says.
#include "testservice/StartOptions.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/IniFile.h"
#include "platform/VersionStamp.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestSupport.h"
#include "testservice/ConfigFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace korim {
namespace {

using standin::ParseStartOptions;
using standin::StartOptions;
using test::PrintTo;

class StartOptionsTest : public test::ServiceFixture {
protected:
    // The [Ver] Ver of the update configuration the client fetches.
    std::string OfferedVersion(const char* extension) {
        HttpClient http;
        const std::string page = http.Get(url(standin::ConfigFilePath("korimlu.ini", extension)));
        const size_t end = page.find("</html>");
        const std::string ini = dir.path() + "korimlu.ini";
        EXPECT_TRUE(WriteFileBytes(ini, page.substr(end == std::string::npos ? 0 : end + 7)));
        return TIniFile(ini).ReadString("Ver", "Ver", "");
    }

    test::TempDir dir;
};

TEST_F(StartOptionsTest, WithoutTheOfferTheStandInNamesThisBuild) {
    const std::string thisBuild = VersionText(ProgramVersion());
    EXPECT_NE(OfferedVersion(".htm"), thisBuild); // registered: one build newer
    standin::ApplyUpdateOffer(service, false);
    for (const char* extension : {".htm", ".cab", ".ini"})
        EXPECT_EQ(OfferedVersion(extension), thisBuild) << extension;
}

TEST_F(StartOptionsTest, TheOfferStaysWhenAskedFor) {
    standin::ApplyUpdateOffer(service, true);
    EXPECT_NE(OfferedVersion(".ini"), VersionText(ProgramVersion()));
}

TEST_F(StartOptionsTest, TheClientsHostsArePointedAtTheService) {
    const std::string ini = dir.path() + "system.ini";
    // A fresh program folder: the fresh install's settings, with the hosts.
    ASSERT_TRUE(standin::PointClientHosts(ini, "127.0.0.1:8741"));
    TIniFile fresh(ini);
    EXPECT_EQ(fresh.ReadString("Service", "ServiceHost", ""), "127.0.0.1:8741");
    EXPECT_EQ(fresh.ReadString("Service", "ConfigServer", ""), "127.0.0.1:8741");
    EXPECT_EQ(fresh.ReadString("IsShow", "autoUpdate", ""), "1");

    // A used one keeps its own settings and its mail server.
    ASSERT_TRUE(WriteFileBytes(ini, "[IsShow]\r\nautoLogin=2\r\n[Service]\r\nServiceHost=a:1\r\n"
                                    "MailServer=127.0.0.1:8725\r\n"));
    ASSERT_TRUE(standin::PointClientHosts(ini, "127.0.0.1:8742"));
    TIniFile used(ini);
    EXPECT_EQ(used.ReadString("IsShow", "autoLogin", ""), "2");
    EXPECT_EQ(used.ReadString("Service", "MailServer", ""), "127.0.0.1:8725");
    for (const char* key :
         {"ServiceHost", "SecondServiceHost", "ChartHost", "PictureHost", "NetworkHost", "SiteHost",
          "NewsHost", "ConfigServer", "UpdateServer", "AcademicHost"})
        EXPECT_EQ(used.ReadString("Service", key, ""), "127.0.0.1:8742") << key;
    EXPECT_EQ(used.ReadString("IsShow", "autoUpdate", "none"), "none");

    // With a mail server started beside the service, the client mails there.
    ASSERT_TRUE(standin::PointClientHosts(ini, "127.0.0.1:8742", "127.0.0.1:8745"));
    EXPECT_EQ(TIniFile(ini).ReadString("Service", "MailServer", ""), "127.0.0.1:8745");
}

TEST_F(StartOptionsTest, APortInUseIsNamed) {
    const std::string message = standin::StartFailureMessage(service.port(), "cannot listen");
    EXPECT_NE(message.find("port " + std::to_string(service.port()) + " is in use"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("SERVICE_PORT="), std::string::npos) << message;
    const std::string mail = standin::StartFailureMessage(service.port(), "cannot listen", true);
    EXPECT_NE(mail.find("SMTP_PORT="), std::string::npos) << mail;
    // Another failure keeps its own reason.
    EXPECT_EQ(standin::StartFailureMessage(0, "cannot listen"), "testservice: cannot listen");
}

// A process of this user whose executable is `file` (a copy of sleep), as a
// korim started from that file's folder; it ends with the object.
class RunningCopy {
public:
    explicit RunningCopy(const std::string& file) {
        std::error_code failed;
        std::filesystem::copy_file("/bin/sleep", file,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        char name[] = "korim";
        char time[] = "3600";
        char* argv[] = {name, time, nullptr};
        // posix_spawn returns once the program runs, so /proc shows it from now on.
        if (failed || ::posix_spawn(&pid_, file.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
    }
    ~RunningCopy() { End(); }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;
    bool Runs() const { return pid_ > 0; }
    void End() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// The stand-in program started as `make run` starts it while a korim runs
// from the program folder: it refuses before it touches that folder's
// system.ini, whatever ports it was given, and says to close the window; a
// port held by something else keeps its hint of other ports.
TEST_F(StartOptionsTest, AStartBesideARunningClientLeavesItsHostsAlone) {
    enum class Client { None, Runs, RebuiltSinceItStarted, Ended, OfAnotherFolder };
    struct Case {
        const char* name;
        Client client;
        bool portHeld;    // the service port is the one of a stand-in already running
        const char* says; // "" : it starts and points the hosts at itself
    };
    const Case cases[] = {
        {"client runs", Client::Runs, false, "close the running window first"},
        {"client runs, same ports", Client::Runs, true, "close the running window first"},
        {"client rebuilt since", Client::RebuiltSinceItStarted, false,
         "close the running window first"},
        {"client ended", Client::Ended, false, ""},
        {"client of another folder", Client::OfAnotherFolder, false, ""},
        {"port held by another", Client::None, true, "SERVICE_PORT=8741"},
    };
    const std::string untouched = "[Service]\r\nServiceHost=127.0.0.1:1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir program;
        test::TempDir other;
        const std::string ini = program.path() + "system.ini";
        ASSERT_TRUE(WriteFileBytes(ini, untouched));
        std::optional<RunningCopy> client;
        if (c.client != Client::None) {
            client.emplace((c.client == Client::OfAnotherFolder ? other : program).path() +
                           "korim");
            ASSERT_TRUE(client->Runs());
        }
        if (c.client == Client::RebuiltSinceItStarted) {
            // The build writes the new program beside the old and renames it over.
            std::filesystem::copy_file("/bin/sleep", program.path() + "korim.new");
            std::filesystem::rename(program.path() + "korim.new", program.path() + "korim");
        }
        if (c.client == Client::Ended)
            client->End();

        test::StandInProgram standIn(KORIM_TESTSERVICE,
                                     {"--port", c.portHeld ? std::to_string(service.port()) : "0",
                                      "--smtp-port", "0", "--hosts-ini", ini});
        if (*c.says) {
            EXPECT_FALSE(standIn.Ready());
            EXPECT_NE(standIn.Output().find(c.says), std::string::npos) << standIn.Output();
            // A refusal ends the program, and its output says how.
            EXPECT_NE(standIn.Output().find("\n(status "), std::string::npos) << standIn.Output();
            EXPECT_EQ(ReadFileBytes(ini), untouched);
            continue;
        }
        ASSERT_TRUE(standIn.Ready()) << standIn.Output();
        EXPECT_EQ("http://" + TIniFile(ini).ReadString("Service", "ServiceHost", "") + "/",
                  standIn.BaseUrl());
    }
}

// `make run` as a user types it beside a stand-in already running (its build
// folder a fake one: the real stand-in, a korim that is a copy of sleep or a
// script that ends at once). A refused start says why in the service's own
// words, without the make line that blames the port, and leaves the running
// stand-in's logs as they were; a start that listens replaces them.
TEST_F(StartOptionsTest, ARefusedMakeRunKeepsTheRunningStandInsLogs) {
    struct Case {
        const char* name;
        bool clientRuns;
        bool portHeld;
        std::string says; // "" : it starts, and its logs replace the old ones
    };
    const Case cases[] = {
        {"window still open", true, false, "close the running window first"},
        {"port in use", false, true, "port " + std::to_string(service.port()) + " is in use"},
        {"free to start", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir build;
        std::filesystem::create_directories(build.path() + "bin");
        std::filesystem::create_directories(build.path() + "testservice");
        std::filesystem::create_symlink(KORIM_TESTSERVICE,
                                        build.path() + "testservice/testservice");
        ASSERT_TRUE(WriteFileBytes(build.path() + "bin/system.ini", "[Service]\r\n"));
        std::optional<RunningCopy> client;
        if (c.clientRuns) {
            client.emplace(build.path() + "bin/korim");
            ASSERT_TRUE(client->Runs());
        } else {
            ASSERT_TRUE(WriteFileBytes(build.path() + "bin/korim", "#!/bin/sh\nexit 0\n"));
            std::filesystem::permissions(build.path() + "bin/korim",
                                         std::filesystem::perms::owner_all);
        }
        const std::string oldOut = "http://127.0.0.1:8731/\nsmtp://127.0.0.1:8725\n";
        const std::string oldErr = "GET /earlier/request 200\n";
        ASSERT_TRUE(WriteFileBytes(build.path() + "testservice.out", oldOut));
        ASSERT_TRUE(WriteFileBytes(build.path() + "testservice.err", oldErr));

        // The programs are taken as built (-o programs); make's own variables
        // of a `make test` around this test are not passed on.
        const std::string command =
            "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s --no-print-directory -C '" +
            std::string(KORIM_SOURCE_DIR) + "' -o programs run BUILD='" + build.path() +
            "' SERVICE_PORT=" + std::to_string(c.portHeld ? service.port() : 0) +
            " SMTP_PORT=0 2>&1";
        FILE* make = ::popen(command.c_str(), "r");
        ASSERT_NE(make, nullptr);
        std::string said;
        char chunk[512];
        while (const size_t n = std::fread(chunk, 1, sizeof chunk, make))
            said.append(chunk, n);
        const int status = ::pclose(make);

        if (c.says.empty()) {
            EXPECT_EQ(status, 0) << said;
            const std::string out = ReadFileBytes(build.path() + "testservice.out").value_or("");
            EXPECT_NE(out, oldOut);
            EXPECT_EQ(out.rfind("http://127.0.0.1:", 0), 0u) << out;
        } else {
            EXPECT_NE(status, 0) << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_EQ(said.find("did not start"), std::string::npos) << said;
            EXPECT_EQ(ReadFileBytes(build.path() + "testservice.out"), oldOut);
            EXPECT_EQ(ReadFileBytes(build.path() + "testservice.err"), oldErr);
        }
        EXPECT_FALSE(FileExists(build.path() + "testservice.out.new"));
        EXPECT_FALSE(FileExists(build.path() + "testservice.err.new"));
    }
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
    int port;
    bool offerUpdate;
    std::string hostsIni;
};

class StartArgsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(StartArgsTest, ReadsTheCommandLine) {
    const ArgsCase& c = GetParam();
    std::string error;
    const std::optional<StartOptions> options = ParseStartOptions(c.args, error);
    ASSERT_EQ(options.has_value(), c.accepted) << error;
    if (!options) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options->port, c.port);
    EXPECT_EQ(options->offerUpdate, c.offerUpdate);
    EXPECT_EQ(options->hostsIni, c.hostsIni);
}

INSTANTIATE_TEST_SUITE_P(
    Args, StartArgsTest,
    ::testing::Values(
        ArgsCase{"none", {}, true, 0, false, ""},
        ArgsCase{"port_and_offer", {"--port", "8741", "--offer-update"}, true, 8741, true, ""},
        ArgsCase{"hosts", {"--hosts-ini", "/x/system.ini"}, true, 0, false, "/x/system.ini"},
        ArgsCase{"port_out_of_range", {"--port", "70000"}, false, 0, false, ""},
        ArgsCase{"port_not_a_number", {"--port", "x"}, false, 0, false, ""},
        ArgsCase{"hosts_without_file", {"--hosts-ini"}, false, 0, false, ""},
        ArgsCase{"unknown", {"--offer"}, false, 0, false, ""}),
    test::CaseName());

} // namespace
} // namespace korim
