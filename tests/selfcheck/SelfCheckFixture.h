#pragma once
// Tests of the self-check tool: a program folder of their own, the web site
// at a fresh stand-in service, the support mail at a loopback SMTP sink, a
// memory keyring, scripted message boxes, fake system files, and the
// process-wide state they change put back.
#include "common/service/MailSender.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "selfcheck/CheckReport.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/SmtpSink.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim::test {

// The self-check program's own names.
using namespace korim::check;

inline constexpr const char* CheckDataPath = "/mds/DataFactory.ashx";

class SelfCheckFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.emplace();
        AppPath.Set(program.path());
        SiteHost.Set(service.hostAndPort());
        MaxErrCount = 0;
        ProxyEnabled = false;
        sink.start();
        MailServer.Set(sink.hostAndPort());
        MailTimeoutMs = 5000;
        previousStore_ = SetSecretStore(std::shared_ptr<SecretStore>(MakeMemorySecretStore()));
        prompts.emplace();
    }

    void TearDown() override {
        prompts.reset();
        SetSecretStore(previousStore_);
        sink.stop();
        settings_.reset();
        ServiceFixture::TearDown();
    }

    // A file below the fake system root.
    void PutSystemFile(const std::string& relative, const std::string& text) {
        const std::string path = root.path() + relative;
        ASSERT_TRUE(ForceDirectories(ExtractFilePath(path)));
        ASSERT_TRUE(WriteFileBytes(path, text));
    }

    // The client in the program folder, carrying a version.
    void PutClient(const VersionParts& version) {
        ASSERT_TRUE(WriteFileBytes(program.path() + "korim",
                                   std::string(100, '\x7F') + MakeVersionStamp(version)));
    }

    // Inputs of a scan over the fake system and the stand-in's two files.
    CheckScanInputs Inputs() const {
        CheckScanInputs in;
        in.systemRoot = root.path();
        in.kernel = {"6.1.0-18-amd64", "x86_64"};
        in.memory = {3221225472ULL, 4294967296ULL, 140737488355328ULL};
        in.programFolder = program.path();
        in.urls = {url("/ini/korimlu.htm"), url("/korimlu.cab")};
        return in;
    }

    // Every line of a report written with these inputs, and the sections.
    std::vector<std::string>
    ReportLines(const CheckScanInputs& in,
                std::vector<std::vector<std::string>>* sections = nullptr) {
        std::vector<std::string> lines;
        WriteCheckReport(in, [&](const std::vector<std::string>& section) {
            lines.insert(lines.end(), section.begin(), section.end());
            if (sections)
                sections->push_back(section);
        });
        return lines;
    }

    TempDir program;
    TempDir root;
    SmtpSink sink;
    std::optional<PromptScript> prompts;
    std::optional<ScopedSettings> settings_;

private:
    std::shared_ptr<SecretStore> previousStore_;
};

} // namespace korim::test
