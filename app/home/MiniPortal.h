#pragma once
// The mini portal "迷你门户": a small stay-on-top window with the signed-in
// user's portal page from the news server. When the page cannot be had, the
// window says so in a short page of its own instead of the browser's error
// page.
#include <QDialog>

#include <string>

namespace korim {

class WebBrowser;

// The portal page's address for a user name (program text).
std::string MiniPortalAddress(const std::string& userName);

// What the window shows when the portal page did not load.
inline constexpr const char* MiniPortalUnavailable =
    "迷你门户暂时无法打开，请检查网络连接，稍后再试。";

class TFMINI : public QDialog {
public:
    explicit TFMINI(QWidget* parent = nullptr);
    WebBrowser* wb1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool answeredFailure_ = false; // our own page replaced a failed load
};

} // namespace korim
