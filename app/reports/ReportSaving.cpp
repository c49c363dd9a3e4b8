#include "app/reports/ReportSaving.h"

#include "app/reports/PageArchive.h"
#include "client/MainFrame.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace korim {
namespace {

constexpr int64_t MhtSaveLimitMs = 60000;

void Box(PromptIcon icon, const std::string& title, const std::string& text) {
    MessagePrompt box;
    box.Icon = icon;
    box.Title = title;
    box.Text = text;
    ShowMessage(box);
}

bool MayReplace(const std::string& file) {
    return MayOverwrite(file, "是否覆盖", "文件已存在，是否覆盖！");
}

std::string LowerExt(const std::string& file) {
    std::string ext = ExtractFileExt(file);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Clears the flag on every way out.
struct SavingFlag {
    explicit SavingFlag(bool& flag) : flag_(&flag) { *flag_ = true; }
    ~SavingFlag() {
        if (flag_)
            *flag_ = false;
    }
    // The save goes on after the handler returns.
    void Release() { flag_ = nullptr; }
    bool* flag_;
};

} // namespace

void ReportSaving::NoteTabRun(const std::string& tag, TabRunFacts facts) {
    runs_[tag] = std::move(facts);
}

std::string ReportSaving::ProposedName(const std::string& tag, const std::string& caption) const {
    const auto found = runs_.find(tag);
    if (found == runs_.end())
        return caption;
    const TabRunFacts& run = found->second;
    if (run.KindTab != KindTabFund && run.KindTab != KindTabCombined)
        return caption;
    const std::string subject = Trim(run.Subject) + "_" + caption;
    const std::string date = DateToStr(Now());
    const std::string plain = subject + "_" + date;
    // A simple and a detailed report of one subject made in one tab on one
    // day would be proposed the same name: the later one names its kind.
    const std::string folder =
        SaveFolder.empty() ? std::string() : IncludeTrailingPathDelimiter(SaveFolder);
    const bool taken = FileExists(folder + plain + ".htm") || FileExists(folder + plain + ".mht");
    const char* label = run.Launched == FormatSimple     ? "简单报告"
                        : run.Launched == FormatDetailed ? "详细报告"
                                                         : nullptr;
    if (taken && label)
        return subject + "_" + label + "_" + date;
    return plain;
}

bool ReportSaving::RW_SaveBtnClick() {
    QTabWidget* tabs = form_.ReportTabWidget();
    const int index = tabs->currentIndex();
    const std::string tag = form_.CurrentTabTag();
    if (StrToIntDef(tag, 0) <= 0) {
        Box(PromptIcon::Information, "报告窗口", "请选择要显示生成报告的窗口！");
        return false;
    }
    auto core = CurrentMainWindow();
    const std::string caption = FromQString(tabs->tabText(index));
    const std::string state = core ? core->TabState(tag) : std::string();
    // A report still being written (online or offline) cannot be saved.
    if (state == TabStateGenerating || state == TabStateOfflineGenerating) {
        Box(PromptIcon::Information, "【" + caption + "】正在生成",
            "【" + caption + "】正在生成，\r\n您还无法进行保存！\r\n请等待！");
        return false;
    }
    // The tab's own file, never a file of another page.
    const std::string source = form_.TabFile(tag);
    if (state.empty() || state == TabStateEmpty || source.empty() ||
        source == form_.EmptyPageFile()) {
        Box(PromptIcon::Information, "报告窗口", "请选择要显示生成报告的窗口！");
        return false;
    }

    FilePrompt dialog;
    dialog.Save = true;
    dialog.Folder = SaveFolder;
    dialog.FileName = ProposedName(tag, caption);
    dialog.Filter = "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht";
    std::string file;
    // A name whose file the user will not replace takes them back to the
    // dialog: the report stays unsaved only when they cancel it.
    for (;;) {
        const auto chosen = AskFileName(dialog);
        if (!chosen || chosen->empty())
            return false;
        file = *chosen;
        if (ExtractFileExt(file).empty())
            file += ".htm";
        if (LowerExt(file) != ".mht") {
            if (LowerExt(source) == ".mht") {
                Box(PromptIcon::Error, "保存失败", "档案文件只能存为MHT格式!\r\n请检查!");
                return false;
            }
            file = ChangeFileExt(file, ".htm");
        }
        if (MayReplace(file))
            break;
        dialog.Folder = ExtractFilePath(file);
        dialog.FileName = ExtractFileName(file);
    }
    SavingFlag flag(saving_);

    if (LowerExt(file) != ".mht") {
        SaveFolder = ExtractFilePath(file);
        // The chart movie goes along when the tab's own run drew its charts
        // with it, whatever format the window has chosen since.
        const auto run = runs_.find(tag);
        const bool flash = run != runs_.end() && run->second.MadeIn == FormatHtmlFlash;
        const SaveOutcome outcome =
            SaveHtmlReport(source, file, flash, form_.ScratchFolder() + "KorimChart.swf");
        if (!outcome.ok) {
            Box(PromptIcon::Error, "保存失败", outcome.error);
            return false;
        }
    } else {
        SaveFolder = ExtractFilePath(file);
        // The page is written by the browser; the save ends when it says so.
        saving_ = true;
        flag.Release();
        QWidget* tab = tabs->widget(index);
        SaveShownPageAsMht(
            *form_.WbMain(), file,
            [this, tab, tag, file](const MhtSaveResult& result) {
                saving_ = false;
                auto next = std::exchange(afterSave_, {});
                if (!result.saved || !FileExists(file)) {
                    const std::string why = MhtFailureText(result);
                    Box(PromptIcon::Error, "保存失败",
                        (why.empty() ? std::string("无法写入文件") : why) + "：" + file);
                    return;
                }
                SaveDone(tab, tag, file, MissingResourcesText(result));
                if (next)
                    next();
            },
            MhtSaveLimitMs);
        return true;
    }
    SaveDone(tabs->widget(index), tag, file);
    return true;
}

void ReportSaving::MakeSaveButtons(const std::function<QWidget*(int kindTab)>& panelOf) {
    for (int kindTab = 0; kindTab < KindTabCount; ++kindTab) {
        auto* button = new QPushButton(ToQString("保存报告"), panelOf(kindTab));
        button->setObjectName(ToQString(std::string(KindTab(kindTab).prefix) + "_SaveBtn"));
        button->hide();
        QObject::connect(button, &QPushButton::clicked, button,
                         SafeSlot("RW_SaveBtn", [this] { RW_SaveBtnClick(); }));
        saveButtons_[static_cast<size_t>(kindTab)] = button;
    }
}

QPushButton* ReportSaving::SaveButton(int kindTab) const {
    if (kindTab < 0 || kindTab >= KindTabCount)
        return nullptr;
    return saveButtons_[static_cast<size_t>(kindTab)];
}

void ReportSaving::ClickSaveButton(int kindTab) {
    if (QPushButton* button = SaveButton(kindTab))
        button->click();
    else
        RW_SaveBtnClick();
}

void ReportSaving::WhenSaved(std::function<void()> next) {
    if (saving_)
        afterSave_ = std::move(next);
}

void ReportSaving::SaveDone(QWidget* tab, const std::string& tag, const std::string& file,
                            const std::string& missing) {
    // An archive saved without some of its pictures says so where the user
    // looks, not only in the box that goes away.
    if (!missing.empty()) {
        if (auto core = CurrentMainWindow())
            core->ShowCompletionHint(missing + "：" + file);
    }
    ShowInfoBox("报告已保存至" + file + (missing.empty() ? "" : "\r\n" + missing));
    // Saved reports are listed in the home page's history like Word reports.
    AddToReportHistory(AppPath.Get() + "system.ini", file);
    if (auto core = CurrentMainWindow())
        core->SetTabState(tag, TabStateSaved);
    form_.SetTabFile(tag, file);
    const int index = form_.ReportTabWidget()->indexOf(tab);
    if (index >= 0)
        form_.ReportTabWidget()->setTabText(index, ToQString(ExtractFileName(file)));
}

} // namespace korim
