#pragma once
// The account service's answers about the stand-in's one test account. They
// share the account endpoint "/es/UserFactory.ashx" with its other requests;
// the endpoint's handler asks AnswerAccountRequest first.
#include "testservice/TestService.h"

#include <optional>

namespace korim::standin {

// The test account: user id, registration id and sign-in name.
inline constexpr int TestAccountId = 1001;
inline constexpr int TestAccountRegId = 71;
inline constexpr const char* TestAccountUserName = "demo";
inline constexpr const char* TestAccountPassword = "demo-pass";

// The answer of an account or usage-log request; nullopt for other requests.
// Only the test account is accepted:
// - "type=sg" (read the account): for uid TestAccountId an XML record with
//   Result 1 and every field of the account; for any other uid Result 0.
// - "type=su" (save the account): "1" for the test account's uid, else "0";
//   the stand-in keeps its fixed record.
// - "type=llc", "type=odcheck" (sign-in, online check): "1" when uid and regid
//   are the test account's, else "0"; "type=od" (sign-off): "1" for its uid.
std::optional<ServiceReply> AnswerAccountRequest(const ServiceRequest& request);

} // namespace korim::standin
