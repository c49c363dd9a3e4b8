// The main window's dialogs: settings, account, feedback, about, the search
// list and the watch-page viewer.
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/AccountDialog.h"
#include "app/dialogs/FeedbackDialog.h"
#include "app/dialogs/SearchList.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/home/ReportViewer.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/widgets/DialogWidgets.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "client/MainFrame.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace korim {

// The main window opens its dialogs here and wires each one's callback back into the window's
// state. The settings, account, feedback, about and submit dialogs are built on the stack and run
// modally with exec(). The search log window is built once and kept, and choosing a logged search
// refills the report input panel and switches to that kind's tab. The watch-page viewer is also
// created on first use. The information memo gets a context menu to clear it, save it as a text
// file, or send it through the feedback dialog.
void TMainForm::OpenSettingsDialog(int page) {
    const std::string ini = AppPath.Get() + "system.ini";
    const std::string folderBefore = ReadIniValue(ini, "SavePath", "ReportSavePath");
    // The callback reloads all settings, then compares the report folder with the value read
    // before the dialog opened, so the saver's folder is reset only when it changed.
    TIPConfigForm dialog(this, [this, ini, folderBefore] {
        LoadSettings();
        // A report folder newly set is where the save dialogs start.
        if (ReadIniValue(ini, "SavePath", "ReportSavePath") != folderBefore)
            Saver->SaveFolder = EnsureReportFolder(ini, AppPath.Get());
    });
    dialog.ShowPage(page);
    dialog.exec();
}

void TMainForm::OpenAccountDialog() {
    TuserInfoForm dialog(this, [this](const TSysUserInfoRec&) { ShowAccountLabels(); });
    dialog.exec();
}

void TMainForm::OpenFeedbackDialog(bool forgotPassword) {
    // Cleared so that FormCloseQuery does not offer feedback again when the window closes.
    FeedbackOffer = false;
    TfeedbackForm dialog(this);
    dialog.ForgotPasswordMode = forgotPassword;
    dialog.exec();
}

void TMainForm::OpenAboutDialog() {
    TAboutForm dialog(this);
    dialog.exec();
}

void TMainForm::N18Click() {
    // Built only on the first click and kept afterwards; later clicks just show and raise the same
    // window.
    if (!logForm_)
        logForm_ =
            new TlogForm(this, [this](const LoggedSearch& search) { ReissueSearch(search); });
    logForm_->show();
    logForm_->raise();
}

void TMainForm::ReissueSearch(const LoggedSearch& search) {
    ChuangxinTBtnClick();
    const int tab = KindTabOf(search.kind);
    // A kind with no tab (negative index) leaves the panel and the tabs untouched.
    if (tab < 0)
        return;
    if (Launcher) {
        ReportInputPanel* panel = Launcher->Panel();
        // The pairs point at the logged strings and do not copy them.
        const std::pair<ReportElement, const std::string*> values[] = {
            {ReportElement::Organisation, &search.organisation},
            {ReportElement::Person, &search.person},
            {ReportElement::Topic, &search.topic},
            {ReportElement::Fund, &search.fund},
            {ReportElement::Discipline, &search.discipline},
        };
        // The elements the kind's panel has; the others stay as they are.
        for (const auto& [element, value] : values)
            if (QLineEdit* field = panel->Field(tab, element))
                panel->SetFieldText(field, *value);
    }
    // The tab switches even when there is no Launcher; only the panel refresh needs one.
    CXClassTab->setCurrentIndex(tab);
    if (Launcher)
        Launcher->Panel()->ShowReportInputPanel(tab);
}

TFMyReport* TMainForm::ReportViewer() {
    if (!reportViewer_) {
        QWidget* watchPage = RzPageControl->widget(PageWatch);
        reportViewer_ = new TFMyReport(watchPage);
        // Without a layout on the watch page, the viewer is only parented to it and not placed in
        // a layout.
        if (watchPage && watchPage->layout())
            watchPage->layout()->addWidget(reportViewer_);
    }
    return reportViewer_;
}

void TMainForm::infoPMenuPopup(const QPoint& at) {
    if (!infoPMenu) {
        infoPMenu = new QMenu(this);
        infoPMenu->setObjectName(QStringLiteral("infoPMenu"));
        // Each action calls its handler through a member pointer, wrapped in SafeSlot under the
        // action's name.
        auto add = [this](const char* name, const char* caption, void (TMainForm::*handler)()) {
            QAction* action = infoPMenu->addAction(ToQString(caption));
            action->setObjectName(QLatin1String(name));
            connect(action, &QAction::triggered, this,
                    SafeSlot(name, [this, handler] { (this->*handler)(); }));
        };
        add("clearInfoN", "清空信息", &TMainForm::clearInfoNClick);
        add("saveInfoN", "保存信息", &TMainForm::saveInfoNClick);
        add("submitInfoN", "提交信息", &TMainForm::submitInfoNClick);
    }
    // All three actions are enabled only while the memo holds text.
    const bool hasLines = !InfoMemo->document()->isEmpty();
    for (QAction* action : infoPMenu->actions())
        action->setEnabled(hasLines);
    // The position arrives in the memo's coordinates and is mapped to screen coordinates for the
    // popup.
    infoPMenu->popup(InfoMemo->mapToGlobal(at));
}

void TMainForm::clearInfoNClick() {
    InfoMemo->clear();
}

void TMainForm::saveInfoNClick() {
    FilePrompt prompt;
    prompt.Save = true;
    prompt.FileName = "KORIM生成过程信息-" + DateDigits(Now());
    prompt.Filter = "文本文件 (*.txt)|*.txt";
    const std::optional<std::string> file = AskFileName(prompt);
    // A cancelled prompt or an empty name returns without writing anything.
    if (!file || file->empty())
        return;
    // An existing file is overwritten only on Ok; the prompt defaults to Cancel.
    if (FileExists(*file) && AskQuestion("询问", "文件已存在,是否覆盖？", PromptButtons::OkCancel,
                                         PromptAnswer::Cancel) != PromptAnswer::Ok)
        return;
    // A plain text file says nothing of its encoding: it is written in the
    // desktop's (UTF-8), which its editors read it in.
    const QByteArray text = InfoMemo->toPlainText().toUtf8();
    std::string lines;
    // Each LF becomes CRLF, and a closing CRLF is added when there is text: "a\nb" is written as
    // "a\r\nb\r\n".
    for (char c : text)
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (!lines.empty())
        lines += "\r\n";
    // A failed write is both shown to the person and reported as a failure.
    if (!WriteFileBytes(*file, lines)) {
        ShowInfoBox("无法保存信息到" + *file + "！");
        ReportFailure("无法保存信息到" + *file);
    }
}

void TMainForm::submitInfoNClick() {
    TfeedbackForm dialog(this);
    // The memo text follows a header line and a rule of 71 '=' characters, and the report-trouble
    // item is ticked before the dialog opens.
    dialog.SetMemoText(
        "以下内容来自报告生成过程信息，将作为邮件附件内容发送给KORIM产品开发组。\r\n" +
        std::string(71, '=') + "\r\n" + FromQString(InfoMemo->toPlainText()));
    dialog.TickItem(ReportTroubleItem);
    dialog.exec();
}

} // namespace korim
