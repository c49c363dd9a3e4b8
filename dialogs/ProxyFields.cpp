/*
 * Builds the proxy group box and moves values between its widgets and a ProxyValues.
 * BuildProxyGroup must run before ShowProxyValues or TypedProxyValues, because the widget pointers
 * stay null until it sets them. The group lays out, top to bottom: the use-proxy box, an address
 * and port row, the auth box, a user and password row, and the keyring note. Every widget is made
 * with the group as its parent.
 */
#include "dialogs/ProxyFields.h"

#include "platform/SecretStore.h"
#include "platform/gui/NamedWidgets.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korim {

namespace {

// One field of a row: the label text, the edit it names, and the stretch factor passed to
// addWidget.
struct LabelledField {
    const char* label;
    QLineEdit* edit;
    int stretch;
};

// A row of fields, each after its label.
QHBoxLayout* LabelledRow(std::initializer_list<LabelledField> fields, QWidget* parent) {
    auto* row = new QHBoxLayout;
    for (const LabelledField& field : fields) {
        auto* label = new QLabel(ToQString(field.label), parent);
        // With a buddy, the label's "&" mnemonic moves focus to its edit.
        label->setBuddy(field.edit);
        row->addWidget(label);
        // A stretch of 1 lets an edit take the spare width; the port row uses 0, so the port edit
        // keeps its capped 70 pixels.
        row->addWidget(field.edit, field.stretch);
    }
    return row;
}

} // namespace

QGroupBox* ProxyFields::BuildProxyGroup(QWidget* parent) {
    auto* group = new QGroupBox(ToQString("代理服务器"), parent);
    ProxyChkBx = NamedCheckBox("ProxyChkBx", "使用代理服务器连接网络", group);
    ProxyServerRzEdt = NamedEdit("ProxyServerRzEdt", group);
    ProxyPortRzEdt = NamedEdit("ProxyPortRzEdt", group);
    ProxyPortRzEdt->setMaximumWidth(70);
    proxyAuthRzChkBx = NamedCheckBox("proxyAuthRzChkBx", "需要验证", group);
    ProxyUserRzEdt = NamedEdit("ProxyUserRzEdt", group);
    ProxyPasswordRzEdt = NamedEdit("ProxyPasswordRzEdt", group);
    // Password echo mode hides the typed characters.
    ProxyPasswordRzEdt->setEchoMode(QLineEdit::Password);
    KeyringNote = new QLabel(ToQString(ProxyKeyringNote), group);
    KeyringNote->setObjectName(QStringLiteral("KeyringNote"));
    KeyringNote->setStyleSheet(QStringLiteral("color:#a05a00;"));
    // The note is read to its end: a narrow dialog wraps it.
    KeyringNote->setWordWrap(true);
    // Visibility is decided once, when the group is built: the note appears only when the secret
    // store is not persistent.
    KeyringNote->setVisible(!CurrentSecretStore()->Persistent());

    auto* layout = new QVBoxLayout(group);
    layout->addWidget(ProxyChkBx);
    layout->addLayout(
        LabelledRow({{"地址(&E):", ProxyServerRzEdt, 1}, {"端口(&P):", ProxyPortRzEdt, 0}}, group));
    layout->addWidget(proxyAuthRzChkBx);
    layout->addLayout(LabelledRow(
        {{"用户(&U):", ProxyUserRzEdt, 1}, {"密码(&K):", ProxyPasswordRzEdt, 1}}, group));
    layout->addWidget(KeyringNote);
    return group;
}

void ProxyFields::ShowProxyValues(const ProxyValues& values) {
    ProxyChkBx->setChecked(values.use);
    ProxyServerRzEdt->setText(ToQString(values.server));
    // The port is kept as text here and is not checked as a number.
    ProxyPortRzEdt->setText(ToQString(values.port));
    proxyAuthRzChkBx->setChecked(values.basicAuth);
    ProxyUserRzEdt->setText(ToQString(values.user));
    ProxyPasswordRzEdt->setText(ToQString(values.password));
}

ProxyValues ProxyFields::TypedProxyValues() const {
    // The values go in the same order ShowProxyValues reads them: use, server, port, auth, user,
    // password.
    return {ProxyChkBx->isChecked(),
            FromQString(ProxyServerRzEdt->text()),
            FromQString(ProxyPortRzEdt->text()),
            proxyAuthRzChkBx->isChecked(),
            FromQString(ProxyUserRzEdt->text()),
            FromQString(ProxyPasswordRzEdt->text())};
}

} // namespace korim
