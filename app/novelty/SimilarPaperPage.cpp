/*
 * Builds the similar-paper page and runs its search off the UI thread. LW_MakeBtnClick reads the
 * three inputs and shows a message instead of running when CheckSimilarPaperInputs refuses them.
 * Otherwise it starts a SimilarPaperThread that calls RunSimilarPaperSearch with the report file,
 * the keyword requester and a shared stop flag. The thread's OnTerminate hands the outcome to
 * RunEnded, which fills the class field, shows the report, clears the busy flags and tells any
 * message. LW_SaveBtnClick copies the last report file to a chosen .htm name.
 */
#include "app/novelty/SimilarPaperPage.h"

#include "app/widgets/DialogWidgets.h"
#include "client/MainFrame.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr const char* SaveName = "相似论文";
constexpr const char* SaveFilter = "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht";

void Tell(const std::string& text) {
    ShowMessage({PromptIcon::Information, PromptButtons::Ok, "提示", text});
}

class SimilarPaperThread : public TThread {
public:
    SimilarPaperOutcome Outcome;

protected:
    // Each lambda holds its own copy of the shared stop pointer, so the flag outlives the page.
    // Both the per-database search and the run between its steps poll the same atomic that the
    // destructor sets.
    void Execute() override {
        const auto stop = stop_;
        Outcome = RunSimilarPaperSearch(
            inputs_, reportFile_, requestKeywords_,
            [stop](const std::string& db, const std::string& expr) {
                return SearchSimilarPapers(db, expr, [stop] { return stop->load(); });
            },
            [stop] { return stop->load(); });
    }

private:
    // The constructor is private with TThread as friend, so only TThread::CreateSuspended builds
    // this thread; it keeps its own const copies of the inputs, file name and requester.
    SimilarPaperThread(SimilarPaperInputs inputs, std::string reportFile,
                       KeywordRequester requestKeywords, std::shared_ptr<std::atomic<bool>> stop)
        : inputs_(std::move(inputs)), reportFile_(std::move(reportFile)),
          requestKeywords_(std::move(requestKeywords)), stop_(std::move(stop)) {}
    friend class TThread;

    const SimilarPaperInputs inputs_;
    const std::string reportFile_;
    const KeywordRequester requestKeywords_;
    const std::shared_ptr<std::atomic<bool>> stop_;
};

// The prompt of `tag` becomes the placeholder text and is also kept as the edit's "tag" property.
QLineEdit* PromptedLine(const char* name, int tag, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(ToQString(std::string(InputPrompt(tag))));
    edit->setProperty("tag", tag);
    return edit;
}

} // namespace

// RequestKeywords starts as RequestKeywordsAndClasses and can be replaced before a run.
SimilarPaperPage::SimilarPaperPage(QWidget* parent)
    : QWidget(parent), RequestKeywords(RequestKeywordsAndClasses) {
    setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(6);

    auto* inputs = new QWidget(this);
    auto* form = new QVBoxLayout(inputs);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    EdtTitle = PromptedLine("EdtTitle", SimilarTitleTag, inputs);
    EdtFenLei = PromptedLine("EdtFenLei", SimilarClassTag, inputs);
    LW_ZY_Memo = new QPlainTextEdit(inputs);
    LW_ZY_Memo->setObjectName(QStringLiteral("LW_ZY_Memo"));
    LW_ZY_Memo->setPlaceholderText(ToQString(std::string(InputPrompt(SimilarAbstractTag))));
    LW_ZY_Memo->setProperty("tag", SimilarAbstractTag);
    LW_ZY_Memo->setFixedHeight(96);
    ScrollBarFromLines(LW_ZY_Memo, 8);
    auto* buttons = new QHBoxLayout;
    LW_MakeBtn = new QPushButton(ToQString("相似论文"), inputs);
    LW_MakeBtn->setObjectName(QStringLiteral("LW_MakeBtn"));
    LW_SaveBtn = new QPushButton(ToQString("保存报告"), inputs);
    LW_SaveBtn->setObjectName(QStringLiteral("LW_SaveBtn"));
    buttons->addStretch(1);
    buttons->addWidget(LW_MakeBtn);
    buttons->addWidget(LW_SaveBtn);
    form->addWidget(EdtTitle);
    form->addWidget(EdtFenLei);
    form->addWidget(LW_ZY_Memo);
    form->addLayout(buttons);
    layout->addWidget(inputs);

    WbCx = new WebBrowser(this);
    WbCx->setObjectName(QStringLiteral("WbCx"));
    layout->addWidget(WbCx, 1);

    connect(LW_MakeBtn, &QPushButton::clicked, this,
            SafeSlot("LW_MakeBtn", [this] { LW_MakeBtnClick(); }));
    connect(LW_SaveBtn, &QPushButton::clicked, this,
            SafeSlot("LW_SaveBtn", [this] { LW_SaveBtnClick(); }));
}

SimilarPaperPage::~SimilarPaperPage() {
    // A run still searching ends at its next request and reports to nobody.
    stop_->store(true);
    // With alive_ gone, a pending OnTerminate's weak pointer no longer locks, so it returns before
    // touching the destroyed widgets.
    alive_.reset();
}

void SimilarPaperPage::LW_MakeBtnClick() {
    // A click while a run is going is ignored; running_ is cleared only in RunEnded.
    if (running_)
        return;
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    window->RptFormat.Set(FormatSimilarPapers);
    SimilarPaperInputs inputs;
    inputs.Title = EffectiveInput(FromQString(EdtTitle->text()), SimilarTitleTag);
    inputs.FenLei = EffectiveInput(FromQString(EdtFenLei->text()), SimilarClassTag);
    inputs.Abstract = EffectiveInput(FromQString(LW_ZY_Memo->toPlainText()), SimilarAbstractTag);
    // A field whose effective input came out empty is cleared, so the edit is left empty and shows
    // its placeholder.
    if (inputs.Title.empty())
        EdtTitle->clear();
    if (inputs.FenLei.empty())
        EdtFenLei->clear();
    if (const std::string refusal = CheckSimilarPaperInputs(inputs); !refusal.empty()) {
        Tell(refusal);
        return;
    }

    running_ = true;
    LW_MakeBtn->setEnabled(false);
    window->BeginReportBusy(BusySimilarPaper);
    // The browser is blanked before the run, because each run writes the same ReportFile and the
    // browser navigates to it again only on Done.
    WbCx->Navigate("about:blank");
    *stop_ = false;
    // The thread gets the inputs, ReportFile and RequestKeywords as they are now, plus the stop
    // flag just cleared.
    auto thread =
        TThread::CreateSuspended<SimilarPaperThread>(inputs, ReportFile, RequestKeywords, stop_);
    std::weak_ptr<int> alive = alive_;
    // A fatal exception keeps the run's other outcome fields, such as the class numbers. It
    // replaces only the status, with ReportNotWritten, and the message, with the exception text
    // behind a fixed prefix.
    thread->OnTerminate = [this, alive](TThread& sender) {
        if (!alive.lock())
            return;
        auto& run = static_cast<SimilarPaperThread&>(sender);
        SimilarPaperOutcome outcome = run.Outcome;
        if (!sender.FatalException().empty()) {
            outcome.Status = SimilarPaperOutcome::Result::ReportNotWritten;
            outcome.Message = "生成相似论文报告过程出错：" + sender.FatalException();
        }
        RunEnded(outcome);
    };
    // The thread is set to free itself when it ends, and the page keeps no pointer to it.
    thread->SetFreeOnTerminate(true);
    // If Start throws, RunEnded is called at once with a ReportNotWritten outcome, so the busy
    // flags and the button come back as after a failed run.
    try {
        thread->Start();
    } catch (const std::exception& e) {
        RunEnded({SimilarPaperOutcome::Result::ReportNotWritten,
                  {},
                  false,
                  0,
                  0,
                  std::string("生成相似论文报告过程出错：") + e.what()});
    }
}

// The class field is written only when the run wrote it, and the report is shown only on Done.
// Both busy flags are cleared before the button is set, so it stays off while another report keeps
// the window busy. The message box comes last, when the page is already usable.
void SimilarPaperPage::RunEnded(const SimilarPaperOutcome& outcome) {
    using Result = SimilarPaperOutcome::Result;
    if (outcome.FenLeiWritten)
        EdtFenLei->setText(ToQString(outcome.Boxes.EdtFenLei));
    if (outcome.Status == Result::Done)
        WbCx->Navigate(ReportFile);
    running_ = false;
    CurrentMainWindow()->EndReportBusy(BusySimilarPaper);
    LW_MakeBtn->setEnabled(!CurrentMainWindow()->IsReportBusy());
    if (!outcome.Message.empty())
        Tell(outcome.Message);
    if (OnRunEnded)
        OnRunEnded(outcome);
}

void SimilarPaperPage::EnableMakeButton(bool on) {
    LW_MakeBtn->setEnabled(on && !running_);
}

// A cancelled or empty choice does nothing. An existing file is overwritten only after a Yes.
void SimilarPaperPage::LW_SaveBtnClick() {
    const std::optional<std::string> chosen =
        AskFileName({true, "", *SaveFolder, SaveName, SaveFilter});
    if (!chosen || chosen->empty())
        return;
    // The .htm extension is forced even under the .mht filter, so "report.mht" is saved as
    // "report.htm".
    const std::string file = ChangeFileExt(*chosen, ".htm");
    if (FileExists(file) && ShowMessage({PromptIcon::Question, PromptButtons::YesNo, "询问",
                                         "文件已存在，是否覆盖！"}) != PromptAnswer::Yes)
        return;
    const std::optional<std::string> report = ReadFileBytes(ReportFile);
    // An unreadable ReportFile means no report has been made yet. A failed write names the target
    // file instead.
    if (!report || !WriteFileBytes(file, *report)) {
        ShowMessage(
            {PromptIcon::Error, PromptButtons::Ok, "保存失败",
             report ? "报告无法保存至" + file : std::string("还没有可保存的相似论文报告。")});
        return;
    }
    *SaveFolder = ExtractFilePath(file);
    ShowInfoBox("报告已保存至" + file);
    // Saved reports of every kind are listed on the home page.
    AddToReportHistory(AppPath.Get() + "system.ini", file);
}

} // namespace korim
