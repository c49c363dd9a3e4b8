/*
 * Builds the network connection dialog from the shared proxy group and two buttons, and fills it
 * from the saved values. Saving writes each [proxy] key to system.ini in the program folder,
 * stores the password through SaveProxyPassword, reloads the settings and accepts.
 * EditProxyWithDesktopValues overwrites some of the loaded fields before running the dialog
 * modally.
 */
#include "dialogs/ProxyDialog.h"

#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/NamedWidgets.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korim {

namespace {

// The fixed width, and the least height the dialog gets.
constexpr int ClientWidth = 370;
constexpr int ClientHeight = 226;

} // namespace

TFrmProxy::TFrmProxy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmProxy"));
    setWindowTitle(ToQString("网络连接设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    QGroupBox* group = BuildProxyGroup(this);

    CancelBtn = NamedButton("CancelBtn", "不保存退出", this);
    SaveBtn = NamedButton("SaveBtn", "保存退出", this);
    // As the default button, Save is triggered by Enter.
    SaveBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SaveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The width stays; the height grows when the keyring note needs more
    // lines than the fields leave room for.
    setFixedSize(ClientWidth, std::max(ClientHeight, layout->totalHeightForWidth(ClientWidth)));

    connect(SaveBtn, &QPushButton::clicked, this, SafeSlot("SaveBtn", [this] { SaveBtnClick(); }));
    // Cancel rejects at once and writes nothing.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // This runs last, after every field exists.
    ShowProxyValues(LoadProxyValues());
}

void TFrmProxy::SaveBtnClick() {
    const std::string file = AppPath.Get() + "system.ini";
    const ProxyValues typed = TypedProxyValues();
    // The first key that fails stops the save: keys already written stay in the file, the password
    // is not saved and the dialog stays open.
    for (const auto& [key, value] : ProxyIniValues(typed)) {
        if (!WriteIniValue(file, "proxy", key, value)) {
            ShowInfoBox("无法保存网络连接设置到" + file + "！");
            return;
        }
    }
    // A password that cannot be saved does not keep the dialog open: its message is shown and the
    // dialog is still accepted.
    const ProxyPasswordStatus password = SaveProxyPassword(typed.password);
    LoadProxySettings();
    if (!password.Saved)
        ShowInfoBox(password.Message);
    accept();
}

bool EditProxyWithDesktopValues(QWidget* parent, const std::string& host, int port) {
    TFrmProxy dialog(parent);
    // These lines replace the values the constructor loaded; the auth box, user and password keep
    // their saved values.
    dialog.ProxyServerRzEdt->setText(ToQString(host));
    dialog.ProxyPortRzEdt->setText(ToQString(IntToStr(port)));
    dialog.ProxyChkBx->setChecked(true);
    // Only SaveBtnClick's accept() yields Accepted; Cancel or closing the window yields false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace korim
