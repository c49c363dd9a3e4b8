#pragma once
// Tests of the service poster and the request builders: a fresh stand-in
// service as every host of the poster, few tries, no proxy, and the settings
// they change put back afterwards.
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/SearchReplies.h"

#include <string>
#include <vector>

namespace korim::test {

inline constexpr const char* DataPath = "/es/DataFactory.ashx";
inline constexpr const char* ClusterPath = "/es/RMSClusterFactory.ashx";
inline constexpr int TestUserId = 4711;

class ServiceSettingsFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceHost.Set(service.hostAndPort());
        SecondServiceHost.Set(service.hostAndPort());
        MaxErrCount = 3;
        ProxyEnabled = false;
    }

    // Answers every request of a path with the same body.
    void AnswerAlways(const std::string& path, std::string body) {
        service.handle(path, [body = std::move(body)](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
    }

private:
    ScopedSettings settings_;
    // Pauses between attempts after a connection failure last a few real ms.
    ScopedClockScale clock_{1000};
};

// The search and cluster endpoints with the stand-in's synthetic answers and
// a known user id.
class SearchServiceFixture : public ServiceSettingsFixture {
protected:
    void SetUp() override {
        ServiceSettingsFixture::SetUp();
        service.handle(DataPath, standin::DataFactoryReply);
        service.handle(ClusterPath, standin::ClusterFactoryReply);
        TSysUserInfoRec user;
        user.uid = TestUserId;
        SysUserInfoRec.Set(user);
    }

    // The search answers of the data endpoint with a fixed hit count.
    void FixHits(int totalHits) {
        service.handle(DataPath, [totalHits](const ServiceRequest& request) {
            return standin::DataFactoryReplyWithHits(request, totalHits);
        });
    }

    std::vector<std::string> FieldOf(const std::string& path, const std::string& name) const {
        std::vector<std::string> values;
        for (const ServiceRequest& request : service.requestsTo(path))
            values.push_back(request.field(name));
        return values;
    }
};

} // namespace korim::test
