#pragma once
// The watch-list request: a thread that adds a report's subject to the signed-in
// user's watch list and, when the service says it was added, shows so in the
// main window's corner pop-up. A report starts it beside its sections and
// neither counts nor waits for it.
#include "platform/StringList.h"
#include "platform/Thread.h"

#include <memory>
#include <string>

namespace korim {

class MainWindow;

// The endpoint on ServiceHost; the double slash is the service's own.
inline constexpr const char* WatchListPath = "/es//AttentionFactory.ashx";
inline constexpr int WatchReadTimeoutMs = 30000;
// The service's answer for an added entry, and what the pop-up then says.
inline constexpr const char* WatchAddedReply = "1";
inline constexpr const char* WatchAddedMessage = "成功添加关注";

// The request's form lines, values in UTF-8: type "isatt", uid, AType,
// AKeywords, ExpandStr.
TStringList WatchRequestLines(const std::string& AType, const std::string& AKeywords,
                              const std::string& ExpandStr, int uid);

class TOpeMyGuanZ : public TThread {
    friend class TThread;

public:
    // Starts the request; the thread frees itself. AType is the entry's kind
    // ("2" organisation, "1" person, "5" topic, "3" discipline), AKeywords the
    // watched text, ExpandStr the search expression that stands for it. The
    // pop-up goes to the window given, else to the current main window.
    static std::shared_ptr<TOpeMyGuanZ> Create(std::string AType, std::string AKeywords,
                                               std::string ExpandStr,
                                               std::shared_ptr<MainWindow> window = nullptr,
                                               int readTimeoutMs = WatchReadTimeoutMs);

protected:
    TOpeMyGuanZ(std::string AType, std::string AKeywords, std::string ExpandStr,
                std::shared_ptr<MainWindow> window, int readTimeoutMs);
    // Posts the request (once more at once when the first post fails); a
    // reply of exactly "1" shows the pop-up. Failures show nothing: the
    // report goes on as if the watch list had not been asked.
    void Execute() override;

private:
    void ShowWatchAdded();

    const std::string AType_;
    const std::string AKeywords_;
    const std::string ExpandStr_;
    const std::shared_ptr<MainWindow> window_;
    const int readTimeoutMs_;
};

} // namespace korim
