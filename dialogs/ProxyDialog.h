#pragma once
// The network connection dialog: the [proxy] section of system.ini, with the
// proxy password kept in the secret store instead of the file. The client's
// splash and the updater both offer it when the desktop uses a proxy.
#include "dialogs/ProxyFields.h"

#include <QDialog>

#include <string>

class QPushButton;

namespace korim {

class TFrmProxy : public QDialog, public ProxyFields {
public:
    // Loads the saved proxy settings into the fields.
    explicit TFrmProxy(QWidget* parent = nullptr);

    // "保存退出": writes the fields, keeps the password in the secret store,
    // reloads the settings and closes with OK. When the file cannot be
    // written the dialog tells so and stays open.
    void SaveBtnClick();

    QPushButton* SaveBtn;
    QPushButton* CancelBtn;
};

// Shows the dialog modally with the desktop's proxy host and port in its
// server and port fields and its "use proxy" box ticked, for a person who has
// just agreed to use that proxy: saving as it opens turns the proxy on. True
// when it was saved ("保存退出"). The start-ups of korim and korimliveup pass
// it to SyncProxyWithDesktop (common/service/ProxySync.h).
bool EditProxyWithDesktopValues(QWidget* parent, const std::string& host, int port);

} // namespace korim
