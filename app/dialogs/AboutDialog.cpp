/*
 * Builds the fixed-size about box: an enlarged bold product caption, the client's version, a link
 * to the web site's root and the maker, with the close button accepting the dialog and a link
 * click opening the site through HomeURLLabelClick.
 */
#include "app/dialogs/AboutDialog.h"

#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "common/files/FileVersion.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr int ClientWidth = 408;
constexpr int ClientHeight = 264;
constexpr const char* MakerName = "Velmora开发组";

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(ToQString("关于我们"));
    // With this fixed-size hint and setFixedSize below, the box cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* product = Caption("Velmora_", this);
    QFont bold = product->font();
    bold.setBold(true);
    // Four points larger than the label's own font.
    bold.setPointSize(bold.pointSize() + 4);
    product->setFont(bold);
    VersionLabel = Caption("", this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    // The version is read once, when the box is built.
    VersionLabel->setText(ToQString("当前版本： V" + FileVersionText.Get()));
    HomeURLLabel = NamedLink("HomeURLLabel", SiteAddress("/").c_str(), this);
    HomeURLLabel->setToolTip(ToQString("点击浏览官方网站"));
    HomeURLLabel->setFixedWidth(260);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    CloseBtn = NamedButton("CloseBtn", "关    闭", this);

    auto* grid = new QGridLayout;
    grid->addWidget(Caption("官方网站：", this), 0, 0);
    grid->addWidget(HomeURLLabel, 0, 1);
    grid->addWidget(Caption("版权所有：", this), 1, 0);
    grid->addWidget(Caption(MakerName, this), 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(VersionLabel);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    setFixedSize(ClientWidth, ClientHeight);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Whatever the link text is, the click opens SiteAddress("/"), the address the label is made
    // with.
    connect(HomeURLLabel, &QLabel::linkActivated, this,
            SafeSlot("HomeURLLabel", [this] { HomeURLLabelClick(); }));
}

void TAboutForm::HomeURLLabelClick() {
    OpenWebAddress(SiteAddress("/"));
}

} // namespace korim
