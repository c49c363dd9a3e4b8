// The main window's side of the start-up sequence.
#include "app/window/StartupWindow.h"

#include "app/home/HomePanels.h"
#include "app/window/MainForm.h"
#include "client/StartupState.h"
#include "client/StartupSteps.h"
#include "common/settings/UserInfo.h"
#include "platform/Clock.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"

#include <QLabel>

namespace korim {

// Defined here, where TMainForm is a complete type, so the delete runs its full destructor.
void MainFormDeleter::operator()(TMainForm* form) const {
    delete form;
}

MainFormOwner CreateMainForm() {
    return MainFormOwner(new TMainForm());
}

// The conversion compiles only because TMainForm derives from StartupWindow. The sequence
// therefore reaches the window through that interface alone.
StartupWindow& StartupSide(TMainForm& form) {
    return form;
}

void TMainForm::ShowHelpAndNews() {
    HomePanelsBox->ShowHelpPage();
    HomePanelsBox->ShowNewsPage();
}

void TMainForm::ShowAccountLabels() {
    const TSysUserInfoRec account = SysUserInfoRec.Get();
    SysUnitNameRzLabel->setText(ToQString("单位名称：" + account.unitname));
    SysUnitAddRzLabel->setText(ToQString("单位地址：" + account.unitadd));
    SysUserNameRzLabel->setText(ToQString("用户名称：" + account.userName));
    // The date line is built from the registration date and the current time.
    SysRegDateRzLabel->setText(ToQString(RegistrationDateLabel(account.regdate, Now())));
}

void TMainForm::StartInteractive() {
    tmrFromShow->SetEnabled(true);
    tmrMINI->SetEnabled(true);
    tmr_Tip->SetEnabled(true);
    show();
}

// Unlike StartInteractive, this never shows the window and leaves tmr_Tip off. It also lays out
// the hint row with false and starts runOnDosTimer.
void TMainForm::StartBatch() {
    tmrFromShow->SetEnabled(true);
    tmrMINI->SetEnabled(true);
    HintRzPanelResize(false);
    runOnDosTimer->SetEnabled(true);
}

} // namespace korim
