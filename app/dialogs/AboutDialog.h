#pragma once
// The about box "关于我们": the product, the client's version and the web site.
#include <QDialog>

class QLabel;
class QPushButton;

namespace korim {

class TAboutForm : public QDialog {
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    // The web site in the default browser.
    void HomeURLLabelClick();

    QLabel* VersionLabel;
    QLabel* HomeURLLabel;
    QPushButton* CloseBtn;
};

} // namespace korim
