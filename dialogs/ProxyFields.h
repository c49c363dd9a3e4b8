#pragma once
// The group "代理服务器": the fields of system.ini's [proxy] section, with a
// note while no keyring keeps the proxy password (system.ini keeps it then).
// The network connection dialog and the settings dialog's network page both
// show it: each derives from ProxyFields, builds the group where it wants it
// and saves the values its own way.
#include "common/service/ProxySettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace korim {

class ProxyFields {
public:
    QCheckBox* ProxyChkBx = nullptr;
    QLineEdit* ProxyServerRzEdt = nullptr;
    QLineEdit* ProxyPortRzEdt = nullptr;
    QCheckBox* proxyAuthRzChkBx = nullptr;
    QLineEdit* ProxyUserRzEdt = nullptr;
    QLineEdit* ProxyPasswordRzEdt = nullptr;
    // Shown when the password is kept in system.ini (no keyring).
    QLabel* KeyringNote = nullptr;

protected:
    // The group with the fields, empty, in the parent.
    QGroupBox* BuildProxyGroup(QWidget* parent);

    void ShowProxyValues(const ProxyValues& values);
    // The values as the fields hold them now.
    ProxyValues TypedProxyValues() const;
};

} // namespace korim
