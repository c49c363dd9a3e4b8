#include "dialogs/ProxyDialog.h"

#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/SecretStore.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace korim {

namespace {

constexpr int ClientWidth = 370;
constexpr int ClientHeight = 226;

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox* CheckBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(ToQString(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* FieldLabel(const char* caption, QLineEdit* buddy, QWidget* parent) {
    auto* label = new QLabel(ToQString(caption), parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFrmProxy::TFrmProxy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmProxy"));
    setWindowTitle(ToQString("网络连接设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* group = new QGroupBox(ToQString("代理服务器"), this);
    ProxyChkBx = CheckBox("ProxyChkBx", "使用代理服务器连接网络", group);
    ProxyServerRzEdt = Edit("ProxyServerRzEdt", group);
    ProxyPortRzEdt = Edit("ProxyPortRzEdt", group);
    ProxyPortRzEdt->setMaximumWidth(70);
    proxyAuthRzChkBx = CheckBox("proxyAuthRzChkBx", "需要验证", group);
    ProxyUserRzEdt = Edit("ProxyUserRzEdt", group);
    ProxyPasswordRzEdt = Edit("ProxyPasswordRzEdt", group);
    ProxyPasswordRzEdt->setEchoMode(QLineEdit::Password);
    KeyringNote = new QLabel(ToQString("没有可用的密钥环，密码只保留到程序退出。"), group);
    KeyringNote->setObjectName(QStringLiteral("KeyringNote"));
    KeyringNote->setStyleSheet(QStringLiteral("color:#a05a00;"));
    KeyringNote->setVisible(!CurrentSecretStore()->Persistent());

    auto* address = new QHBoxLayout;
    address->addWidget(FieldLabel("地址(&E):", ProxyServerRzEdt, group));
    address->addWidget(ProxyServerRzEdt, 1);
    address->addWidget(FieldLabel("端口(&P):", ProxyPortRzEdt, group));
    address->addWidget(ProxyPortRzEdt);
    auto* account = new QHBoxLayout;
    account->addWidget(FieldLabel("用户(&U):", ProxyUserRzEdt, group));
    account->addWidget(ProxyUserRzEdt, 1);
    account->addWidget(FieldLabel("密码(&K):", ProxyPasswordRzEdt, group));
    account->addWidget(ProxyPasswordRzEdt, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ProxyChkBx);
    groupLayout->addLayout(address);
    groupLayout->addWidget(proxyAuthRzChkBx);
    groupLayout->addLayout(account);
    groupLayout->addWidget(KeyringNote);

    CancelBtn = new QPushButton(ToQString("不保存退出"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SaveBtn = new QPushButton(ToQString("保存退出"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SaveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(ClientWidth, ClientHeight);

    connect(SaveBtn, &QPushButton::clicked, this, SafeSlot("SaveBtn", [this] { SaveBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    LoadProxySettings();
    ProxyChkBx->setChecked(ProxyEnabled);
    ProxyServerRzEdt->setText(ToQString(ProxyServer.Get()));
    ProxyPortRzEdt->setText(ToQString(IntToStr(ProxyPort)));
    proxyAuthRzChkBx->setChecked(ProxyBasicAuth);
    ProxyUserRzEdt->setText(ToQString(ProxyUser.Get()));
    ProxyPasswordRzEdt->setText(ToQString(ProxyPassword.Get()));
}

void TFrmProxy::SaveBtnClick() {
    const std::string file = AppPath.Get() + "system.ini";
    const std::vector<std::pair<const char*, std::string>> values = {
        {"useProxy", ProxyChkBx->isChecked() ? "1" : "0"},
        {"proxyServer", FromQString(ProxyServerRzEdt->text())},
        {"proxyPort", FromQString(ProxyPortRzEdt->text())},
        {"BasicAuthention", proxyAuthRzChkBx->isChecked() ? "1" : "0"},
        {"proxyUser", FromQString(ProxyUserRzEdt->text())},
    };
    for (const auto& [key, value] : values) {
        if (!WriteIniValue(file, "proxy", key, value)) {
            ShowInfoBox("无法保存网络连接设置到" + file + "！");
            return;
        }
    }
    const ProxyPasswordStatus password = SaveProxyPassword(FromQString(ProxyPasswordRzEdt->text()));
    LoadProxySettings();
    if (!password.Saved)
        ShowInfoBox(password.Message);
    accept();
}

bool EditProxyWithDesktopValues(QWidget* parent, const std::string& host, int port) {
    TFrmProxy dialog(parent);
    dialog.ProxyServerRzEdt->setText(ToQString(host));
    dialog.ProxyPortRzEdt->setText(ToQString(IntToStr(port)));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace korim
