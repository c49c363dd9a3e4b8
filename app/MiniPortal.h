#pragma once
// The mini portal "迷你门户": a small stay-on-top window with the signed-in
// user's portal page from the news server.
#include <QDialog>

#include <string>

namespace korim {

class WebBrowser;

// The portal page's address for a user name (program text).
std::string MiniPortalAddress(const std::string& userName);

class TFMINI : public QDialog {
public:
    explicit TFMINI(QWidget* parent = nullptr);
    WebBrowser* wb1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace korim
