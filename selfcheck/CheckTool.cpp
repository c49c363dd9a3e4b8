/*
 * Runs the scan and the mail on WorkThread workers and keeps the UI state in one State object.
 * That object is held through a shared_ptr by CheckTool, by the worker lambdas, by the posted
 * calls and by the end handlers, so each of them can still reach it after CheckTool is destroyed.
 * The destructor clears the view pointer, and every posted call checks it before touching the
 * view. The busy flag guards both Scan and Mail, so only one worker runs at a time.
 */
#include "selfcheck/CheckTool.h"

#include "common/service/MailSender.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/UserPrompts.h"

#include <atomic>
#include <mutex>

namespace korim::check {

namespace {

// A worker that runs one function; its end handler runs on the UI thread.
class WorkThread : public TThread {
public:
    explicit WorkThread(std::function<void(WorkThread&)> work) : work_(std::move(work)) {}
    // Hands a call to the UI thread without waiting for it.
    void Post(std::function<void()> call) { Queue(std::move(call)); }

protected:
    // The work receives the thread itself, so it can post calls and read Terminated.
    void Execute() override { work_(*this); }

private:
    std::function<void(WorkThread&)> work_;
};

} // namespace

struct CheckTool::State {
    // UI thread only.
    CheckToolView* view = nullptr;
    std::vector<std::string> lines;
    bool sent = false;
    bool busy = false;
    // The worker is kept so the destructor can stop it and wait for it. It is replaced only when
    // not busy, which means the previous worker has already ended.
    std::shared_ptr<TThread> worker;
    InputsFn inputs;

    // Changes the busy flag and the buttons together, so the buttons are disabled exactly while
    // busy is true.
    void SetBusy(bool on) {
        busy = on;
        if (view)
            view->SetButtonsEnabled(!on);
    }
};

CheckTool::CheckTool(CheckToolView& view, InputsFn inputs) : state_(std::make_shared<State>()) {
    state_->view = &view;
    state_->inputs = std::move(inputs);
}

// The view pointer is cleared first, so calls already queued reach no view. Terminate feeds the
// scan's stop predicate. The mail work never checks Terminated, so for a mail WaitFor lasts until
// the send returns.
CheckTool::~CheckTool() {
    state_->view = nullptr;
    if (state_->worker) {
        state_->worker->Terminate();
        state_->worker->WaitFor();
    }
}

bool CheckTool::Busy() const {
    return state_->busy;
}

std::string CheckTool::ReportText() const {
    return Join(state_->lines, "\r\n");
}

bool CheckTool::ReportSent() const {
    return state_->sent;
}

void CheckTool::Scan() {
    // A local shared_ptr copy is what the lambdas capture, keeping State alive for them.
    const std::shared_ptr<State> state = state_;
    if (state->busy)
        return;
    state->SetBusy(true);
    state->sent = false;
    state->lines.clear();
    if (state->view)
        state->view->ClearReport();

    // The inputs are gathered on the UI thread before the worker starts.
    CheckScanInputs inputs = state->inputs();
    auto worker = TThread::CreateSuspended<WorkThread>([state, inputs](WorkThread& self) mutable {
        const StopPredicate outer = inputs.stop;
        // The scan stops when the thread is terminated or when the caller's own predicate says so.
        // self is captured by reference, which holds because the predicate is used only inside
        // Execute.
        inputs.stop = [&self, outer] { return self.Terminated() || (outer && outer()); };
        WriteCheckReport(inputs, [&self, state](const std::vector<std::string>& section) {
            // The section is copied into the posted call, because the sink's reference argument
            // may not outlive this call.
            self.Post([state, section] {
                state->lines.insert(state->lines.end(), section.begin(), section.end());
                if (state->view)
                    state->view->AppendLines(section);
            });
        });
    });
    // Clears busy, and so re-enables the buttons, however the scan ended.
    worker->OnTerminate = [state](TThread&) { state->SetBusy(false); };
    state->worker = worker;
    worker->Start();
}

void CheckTool::Mail() {
    const std::shared_ptr<State> state = state_;
    if (state->busy)
        return;
    // The checks run in order: busy, then an empty report, then an already-sent report.
    if (Trim(ReportText()).empty()) {
        ShowMessage({PromptIcon::Information, PromptButtons::Ok, "", "请先生成检测报告！"});
        return;
    }
    if (state->sent) {
        ShowMessage({PromptIcon::Information, PromptButtons::Ok, "", "请不要重复提交检测报告！"});
        return;
    }
    state->SetBusy(true);
    const std::string body = CheckMailBody(ReportText(), SysUserInfoRec.Get());
    // The atomic flag is shared between the worker, which writes it, and the end handler, which
    // reads it.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto worker = TThread::CreateSuspended<WorkThread>(
        [body, sent](WorkThread&) { *sent = SendSupportMail(body, CheckMailSubject, "").Sent; });
    worker->OnTerminate = [state, sent](TThread&) {
        state->SetBusy(false);
        // Once the tool is destroyed, the result is neither recorded nor shown.
        if (!state->view)
            return;
        if (*sent) {
            // Only a successful send sets the flag, so a failed mail can be retried. Scan clears
            // it again for the next report.
            state->sent = true;
            ShowInfoBox("已经提交检测报告，非常感谢您的反馈！");
        } else {
            ShowInfoBox(
                "提交检测报告失败，请复制检测报告内容，并以其它方式反馈给KORIM产品开发小组");
        }
    };
    state->worker = worker;
    worker->Start();
}

} // namespace korim::check
