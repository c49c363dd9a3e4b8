#pragma once
// The form POSTs to the report web service's numbered endpoints and the chart
// picture requests. None of them raises: a failure is answered with an empty
// text or with the last unusable answer.
#include "platform/Http.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korim {

class TStringList;

// The service table; ServiceNo is the first argument of PostToService.
struct ServiceEndpoint {
    int ServiceNo;
    const char* Name; // used in failure lines only
    const char* Path;
    bool SecondHost; // SecondServiceHost instead of ServiceHost
    int ReadTimeoutMs;
};
// The row of a service number; nullptr for a number not in the table.
const ServiceEndpoint* FindServiceEndpoint(int serviceNo);

// --- form bodies: the one encoder of every form request ---
// (FormEncode in common/text/TextHelpers.h is the encoding of chart data and
// record links inside values, not of bodies.)

// Percent-encodes (upper-case hex) blank, "#", "%", "*", "<", ">", "[", "]",
// "&", "=", "+", every byte below 33 and every byte of 0x80 and above; the
// other bytes stay. So a value can never split or add a field.
std::string EncodeFormValue(std::string_view value);
// The request lines as a form body: the list's text trimmed, its lines joined
// by "&", each value (the text after the first "=") encoded, line breaks
// inside a value included; a line without "=" is encoded whole.
std::string FormBody(const TStringList& lines);
inline constexpr const char* FormContentType = "application/x-www-form-urlencoded";

// The pauses between the attempts of one request after a connection failure
// (refused, dropped, timed out: an HttpError without status), on the program's
// clock: FirstRetryPauseMs, then twice as long each time up to
// MaxRetryPauseMs, never past the request's deadline. The budget's stop flag
// ends a pause at once. An error status or an unusable answer costs no pause.
inline constexpr int64_t FirstRetryPauseMs = 1000;
inline constexpr int64_t MaxRetryPauseMs = 8000;
class RetryPause {
public:
    explicit RetryPause(const RequestBudget& budget) : budget_(budget) {}
    // True for a failure the pause is for.
    static bool IsConnectionFailure(const std::exception& e);
    // Pauses after `e` when it is a connection failure; false once the budget
    // is spent (no further attempt is worth making).
    bool After(const std::exception& e);
    // The next pause, then the following one is longer; false once the budget
    // is spent.
    bool Wait();

private:
    const RequestBudget& budget_;
    int64_t next_ = FirstRetryPauseMs;
};

// A failure of an attempt that another attempt cannot mend (a reply above a
// limit of the caller's, say): RetryingRequest does not ask again.
class FinalRequestFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The attempts of one request as every request to the services makes them:
// up to MaxErrCount + 1, at least one, while the budget lasts, each after the
// pause of a connection failure (RetryPause). An attempt fails by raising,
// for good with FinalRequestFailure. The last failure raises; the budget's
// watch learns the outcome.
std::string RetryingRequest(const RequestBudget& budget,
                            const std::function<std::string()>& attempt);

// One form POST of the body, repeated once when it raises (after the pause
// of a connection failure); the second failure raises. A spent budget is not
// tried again.
std::string PostRepeatingOnce(HttpClient& client, const std::string& url, const std::string& body,
                              RetryPause& pause);
// The same repeated at once: the small requests of the window (lists,
// settings, watch list) that wait for no report.
std::string PostRepeatingOnce(HttpClient& client, const std::string& url, const std::string& body);

// --- bounds of every request to the outside services ---

// RequestDeadline over all attempts of one logical request; `stop` (a report
// run's stop flag) ends it at once.
RequestBudget ServiceRequestBudget(StopPredicate stop = {});
// A client for one attempt: the read time-out given, the connect time-out
// and reply size limit of the settings, the proxy settings and the budget.
void PrepareServiceClient(HttpClient& client, int readTimeoutMs, const RequestBudget& budget);

// --- the poster ---

// A request value brought to UTF-8 exactly once, whether it came as program
// text, UTF-8 or doubly encoded UTF-8. A non-empty value never becomes empty.
std::string NormalizeRequestValue(std::string_view value);

// How a post ended. Answer is what PostToService returns.
struct PostOutcome {
    std::string Answer;
    bool Succeeded = false; // an attempt was accepted
    bool Stopped = false;   // the caller's stop flag ended it
    std::string Failure;    // why no attempt was accepted; "" on success
    // The last attempt failed for want of a connection (RetryPause).
    bool ConnectionFailed = false;
};

// Posts the request lines to service ServiceNo: the answer as program text,
// trimmed, without red-font marks. Normalises schStr (or, when that is
// empty, qstr), cName and sconf in the caller's list. Makes up to
// MaxErrCount + 1 attempts, at least one, while the budget lasts. A reply
// that is not UTF-8 or is above the size limit is a failed attempt. Tells
// the status sink nothing: the caller decides what its failure is.
PostOutcome PostToServiceOutcome(int ServiceNo, TStringList& lines, const RequestBudget& budget);
// The same under a budget of its own; a failure (not a stop) goes to the
// status sink.
std::string PostToService(int ServiceNo, TStringList& lines, StopPredicate stop = {});
// The answer of an outcome, its failure (not a stop) sent to the status sink.
std::string ReportedAnswer(const PostOutcome& outcome);
// A reply of the cluster service (4) that names no term: a well-formed
// cluster reply whose result values are all 0 or more, the last 0. The
// service's rule does not count it and asks again; when the last answer is
// still such a reply, the service found nothing, which is a result, not a
// failure. A reply that cannot be read is never one.
bool IsEmptyClusterAnswer(std::string_view answer);

// The answer of an attempt without its "<FONT COLOR=RED>" and "</FONT>" marks,
// in any letter case.
std::string RemoveRedFontMarks(std::string_view answer);

// --- chart pictures ---

// Post one chart request to chartUrl; the answer as program text, empty after
// all tries failed. The user id is the signed-in account's.
std::string RequestFlashChart(const std::string& chartUrl, const std::string& fvType,
                              const std::string& fvCategory, const std::string& fvTitle,
                              const std::string& fvTitleCaption, const std::string& fvXmlStr,
                              const std::string& fvChartWidth, const std::string& fvChartHight,
                              const std::string& fvPlotRight, const std::string& fvPlotLeft,
                              const std::string& fvFileName);
// The same with fvXmlStr UTF-8-encoded, no label-length or legend lines, one
// mutex for all tries and a failed POST repeated at once.
std::string RequestFlashChartUtf8(const std::string& chartUrl, const std::string& fvType,
                                  const std::string& fvCategory, const std::string& fvTitle,
                                  const std::string& fvTitleCaption, const std::string& fvXmlStr,
                                  const std::string& fvChartWidth, const std::string& fvChartHight,
                                  const std::string& fvPlotRight, const std::string& fvPlotLeft,
                                  const std::string& fvFileName);

} // namespace korim
