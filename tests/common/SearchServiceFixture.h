#pragma once
// Tests of the search, count and cluster requests: a fresh stand-in service as
// the report web service, with its synthetic search and cluster answers, a
// known user id and few tries.
#include "common/Settings.h"
#include "common/UserInfo.h"
#include "platform/Text.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/SearchReplies.h"

#include <string>
#include <vector>

namespace korim::test {

inline constexpr const char* DataPath = "/es/DataFactory.ashx";
inline constexpr const char* ClusterPath = "/es/RMSClusterFactory.ashx";
inline constexpr int TestUserId = 4711;

class SearchServiceFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        service.handle(DataPath, standin::DataFactoryReply);
        service.handle(ClusterPath, standin::ClusterFactoryReply);
        savedHost_ = ServiceHost.Get();
        savedMaxErrCount_ = MaxErrCount;
        savedProxy_ = ProxyEnabled;
        savedUser_ = SysUserInfoRec.Get();
        ServiceHost.Set(service.hostAndPort());
        MaxErrCount = 3;
        ProxyEnabled = false;
        TSysUserInfoRec user;
        user.uid = TestUserId;
        SysUserInfoRec.Set(user);
    }
    void TearDown() override {
        ServiceHost.Set(savedHost_);
        MaxErrCount = savedMaxErrCount_;
        ProxyEnabled = savedProxy_;
        SysUserInfoRec.Set(savedUser_);
        ServiceFixture::TearDown();
    }

    // Answers every request of a path with the same body.
    void AnswerAlways(const std::string& path, std::string body) {
        service.handle(path, [body = std::move(body)](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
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

private:
    std::string savedHost_;
    int savedMaxErrCount_ = 10;
    bool savedProxy_ = false;
    TSysUserInfoRec savedUser_;
};

} // namespace korim::test
