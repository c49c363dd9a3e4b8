#pragma once
// Tests of korim's logic without a window: a program folder of their own
// whose system.ini points every host at a fresh stand-in service, a keyring of
// the test's own, and the process-wide state they change put back.
#include "client/LoginSteps.h"
#include "client/StartupState.h"
#include "common/service/ProxySettings.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/AccountEndpoints.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim::test {

inline constexpr const char* AccountPath = "/es/UserFactory.ashx";

class ClientFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.emplace();
        folder_.emplace(dir.path());
        WriteSystemIni("");
        AppPath.Set(dir.path());
        ServiceHost.Set(service.hostAndPort());
        SiteHost.Set(service.hostAndPort());
        NewsHost.Set(service.hostAndPort());
        MaxErrCount = 1;
        ProxyEnabled = false;
        HelpNewsLoaded = false;
        // No desktop proxy to ask about, and the remembered password of the
        // automatic login (system.ini) in a keyring of the test's own.
        SetProcessProxy("");
        previousSecrets_ = SetSecretStore(MakeMemorySecretStore());
        CurrentSecretStore()->Store(LoginPasswordSecret, standin::TestAccountPassword);
    }

    void TearDown() override {
        SetSecretStore(previousSecrets_);
        ResetProcessProxy();
        folder_.reset();
        settings_.reset();
        ServiceFixture::TearDown();
    }

    // system.ini with every host at the stand-in, one try per request,
    // automatic login, and the extra lines given.
    void WriteSystemIni(const std::string& extra) {
        const std::string host = service.hostAndPort();
        std::string ini = "[IsShow]\r\nmaxErrCount=0\r\nautoLogin=2\r\n[Service]\r\n";
        for (const char* key :
             {"ServiceHost", "SecondServiceHost", "ChartHost", "PictureHost", "NetworkHost",
              "SiteHost", "NewsHost", "ConfigServer", "UpdateServer"})
            ini += std::string(key) + "=" + host + "\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.path() + "system.ini", ini + extra));
    }

    // The "type" field of every account request so far.
    std::vector<std::string> AccountRequestTypes() const {
        std::vector<std::string> types;
        for (const ServiceRequest& request : service.requestsTo(AccountPath))
            types.push_back(request.field("type"));
        return types;
    }

    std::string InstanceFolder() const { return dir.path() + "run/"; }

    TempDir dir;
    std::optional<ScopedSettings> settings_;

private:
    std::optional<ScopedExecutableFolder> folder_;
    std::shared_ptr<SecretStore> previousSecrets_;
};

} // namespace korim::test
