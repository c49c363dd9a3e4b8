#pragma once
// What the self-check window does, without the window: the scan on a worker
// thread whose sections reach the view on the UI thread as they are made, and
// the report mail, once per scan. The Qt window is one view; tests use
// another.
#include "selfcheck/CheckReport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korim::check {

inline constexpr const char* CheckToolTitle = "KORIM自测工具";

// Called on the UI thread only.
class CheckToolView {
public:
    virtual ~CheckToolView() = default;
    virtual void ClearReport() = 0;
    virtual void AppendLines(const std::vector<std::string>& lines) = 0;
    // The two buttons: off while a scan or a mail is under way.
    virtual void SetButtonsEnabled(bool enabled) = 0;
};

class CheckTool {
public:
    using InputsFn = std::function<CheckScanInputs()>;
    explicit CheckTool(CheckToolView& view, InputsFn inputs = CurrentScanInputs);
    // Stops a scan or mail under way; nothing reaches the view afterwards.
    ~CheckTool();
    CheckTool(const CheckTool&) = delete;
    CheckTool& operator=(const CheckTool&) = delete;

    // "开始检测": empties the report and starts a scan; ignored while busy.
    void Scan();
    // "提交检测报告": ignored while busy; without a report, or with this
    // report sent already, says so; otherwise mails it on a worker and says
    // how that went.
    void Mail();

    bool Busy() const;
    // The report so far, its lines joined by CR LF.
    std::string ReportText() const;
    bool ReportSent() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace korim::check
