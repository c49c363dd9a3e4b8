#pragma once
// Dialog tests: the stand-in's test account signed in, the prompts answered
// by a script, and the texts of the boxes shown.
#include "client/Account.h"
#include "platform/UserPrompts.h"
#include "tests/app/AppFixture.h"

#include <string>
#include <vector>

namespace korim::test {

class SignedInFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        TSysUserInfoRec account;
        ASSERT_EQ(GetUserInfo(account, standin::TestAccountId), standin::TestAccountId);
        SysUserInfoRec.Set(account);
        service.clearRequests();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const MessagePrompt& prompt : prompts.Messages())
            texts.push_back(prompt.Text);
        return texts;
    }
    PromptScript prompts;
};

} // namespace korim::test
