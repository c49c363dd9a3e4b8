#pragma once
// The signed-in account's requests to the account service: reading and saving
// the account record and the usage log (sign-in, online check, sign-off). All
// go to the account endpoint and never raise; a service that cannot be reached
// gives the empty answer's results (0).
#include "common/settings/UserInfo.h"
#include "platform/SettingsRegistry.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace korim {

// The usage-log events.
enum UsageEvent { UsageSignIn = 1, UsageOnlineCheck = 2, UsageSignOff = 3 };

// Resets the global account: ids 0, every text empty, state 1.
void ClearUserInfo();

// The integer of the reply's Result element(s) (their trimmed texts joined by
// "%"); 0 for an empty reply or one without a usable Result.
int ParseResultCode(std::string_view reply);

// Asks for the account of the user id. Only a Result of 1 fills the record
// (from the reply's elements, trimmed; a missing one gives "" or 0) and then
// returns the record's user id; any other reply leaves the record alone and
// returns the Result value (0 for an empty reply). The Result is also given
// back through resultCode.
int GetUserInfo(TSysUserInfoRec& record, int uid, int* resultCode = nullptr);
// Saves the record; the reply as an integer (1: saved; 0 when not a number).
int SaveUserInfo(const TSysUserInfoRec& record);

// The three usage events; each returns the reply as an integer.
int PostLoginLog(const TSysUserInfoRec& record);
int PostOnlineCheck(const TSysUserInfoRec& record);
int PostOffline(const TSysUserInfoRec& record);

// How a usage event goes out:
//  - Poster: through the service poster with all its attempts; the caller
//    waits for it.
//  - Quick: one attempt with a short time-out, the caller waiting for it (the
//    window's close, which must not wait long for a service that does not
//    answer).
//  - Background: through the service poster with all its attempts, after the
//    background events handed over before it, so the service hears them in
//    their order; the caller goes on at once and may wait a bounded time for
//    them (WaitForUsageLog). A service that answers slowly still gets the
//    event, and a silent one never holds the caller.
enum class UsageDelivery { Poster, Quick, Background };
// The quick delivery's bound on its one attempt, connecting and reading
// included, in real ms (3000); also how long the window waits on the
// program's clock for its background events.
extern AtomicSetting<int> QuickPostTimeoutMs;

// Posts one usage event on its own thread with its own copy of the account.
class TPostLog : public TThread {
public:
    // turn: a background post's place among the background events, from 1.
    TPostLog(int kind, TSysUserInfoRec account, UsageDelivery delivery, uint64_t turn = 0);
    ~TPostLog() override;
    // Instances that exist now: none once every post is over (background
    // posts go once WaitForUsageLog or StopUsageLog saw them over).
    static int Alive();

    const int Kind;
    const TSysUserInfoRec Account;
    const UsageDelivery Delivery;
    const uint64_t Turn;

protected:
    void Execute() override;

private:
    static std::atomic<int> alive_;
};

// Posts the event and returns once it has been posted (or the delivery gave
// up); a background event is handed over and the call returns at once. Kinds
// other than 1, 2 and 3 post nothing.
void PostUsageLog(int kind, const TSysUserInfoRec& record,
                  UsageDelivery delivery = UsageDelivery::Poster);

// Waits on the program's clock, at most ms, until every background event
// handed over so far has been posted (or the poster gave up on it); true when
// none is left. 0 only looks.
bool WaitForUsageLog(int64_t ms);

// The program ends: the background events still under way stop where they
// stand (the poster asks nothing more) and their threads are over when this
// returns; those not yet begun are not posted. Events handed over afterwards
// are posted as usual.
void StopUsageLog();

} // namespace korim
