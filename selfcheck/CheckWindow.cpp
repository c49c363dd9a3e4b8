/*
 * A Qt window that acts as the CheckToolView. It holds a read-only memo without line wrapping and
 * two buttons, and owns the CheckTool that both buttons drive. Appended lines widen the window
 * when they would not fit, up to the screen's width. On the first show, the window fits the
 * heading's width and a height of StartLines lines, centres itself on the screen and runs
 * AlignProxyWithDesktop. The window only ever grows.
 */
#include "selfcheck/CheckWindow.h"

#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"
#include "selfcheck/CheckReport.h"
#include "selfcheck/ProxyAlignment.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace korim::check {

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ToQString(CheckToolTitle));
    setMinimumSize(ClientWidth, ClientHeight);
    resize(ClientWidth, ClientHeight);

    // The widgets are created with a parent, so Qt deletes them with the window.
    auto* group = new QGroupBox(ToQString("检测报告："), this);
    InfoMemo_ = new QPlainTextEdit(group);
    InfoMemo_->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo_->setReadOnly(true);
    InfoMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(InfoMemo_);

    scanBtn_ = new QPushButton(ToQString("开始检测"), this);
    scanBtn_->setObjectName(QStringLiteral("scanBtn"));
    MailBtn_ = new QPushButton(ToQString("提交检测报告"), this);
    MailBtn_->setObjectName(QStringLiteral("MailBtn"));
    MailBtn_->setToolTip(ToQString("点击按钮，将检测报告邮件发送给KORIM产品开发小组"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(scanBtn_);
    buttons->addWidget(MailBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // The tool is created after the widgets it reports into. Each slot is wrapped by SafeSlot
    // under a name.
    tool_ = std::make_unique<CheckTool>(*this);
    connect(scanBtn_, &QPushButton::clicked, this,
            SafeSlot("TMainForm::scanBtnClick", [this] { tool_->Scan(); }));
    connect(MailBtn_, &QPushButton::clicked, this,
            SafeSlot("TMainForm::MailBtnClick", [this] { tool_->Mail(); }));
}

// The tool goes first: it stops its worker while the widgets still exist.
TMainForm::~TMainForm() {
    tool_.reset();
}

void TMainForm::ClearReport() {
    InfoMemo_->clear();
}

void TMainForm::AppendLines(const std::vector<std::string>& lines) {
    // appendPlainText adds each string as its own paragraph, so every line stays separate.
    for (const std::string& line : lines)
        InfoMemo_->appendPlainText(ToQString(line));
    FitLines(lines);
}

void TMainForm::FitLines(const std::vector<std::string>& lines) {
    // Before the window is laid out for showing the memo's room is not known.
    if (!isVisible())
        return;
    const QFontMetrics metrics(InfoMemo_->font());
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(line)));
    // The text, the document's margins on both sides and room for the cursor.
    const int text =
        widest + 2 * qCeil(InfoMemo_->document()->documentMargin()) + metrics.averageCharWidth();
    const int shortBy = text - InfoMemo_->viewport()->width();
    if (shortBy <= 0)
        return;
    int wanted = width() + shortBy;
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

// Only grows the height. For example: 30 lines at 16 px spacing plus 8 px of margins is 488 px.
// With a viewport of 400 px, the window grows by 88 px, capped at nine tenths of the screen's
// available height.
void TMainForm::FitLineCount(int count) {
    if (!isVisible())
        return;
    const QFontMetrics metrics(InfoMemo_->font());
    const int text =
        count * metrics.lineSpacing() + 2 * qCeil(InfoMemo_->document()->documentMargin());
    const int shortBy = text - InfoMemo_->viewport()->height();
    if (shortBy <= 0)
        return;
    int wanted = height() + shortBy;
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().height() * 9 / 10);
    if (wanted > height())
        resize(width(), wanted);
}

// Both buttons always switch together.
void TMainForm::SetButtonsEnabled(bool enabled) {
    scanBtn_->setEnabled(enabled);
    MailBtn_->setEnabled(enabled);
}

std::string TMainForm::MemoText() const {
    return FromQString(InfoMemo_->toPlainText());
}

// The fitting, centring and proxy alignment run only on the first show. Later shows keep the size
// and position the user left.
void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Laid out now: the memo's room is known.
    FitLines(CheckReportHeading());
    FitLineCount(StartLines);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Moves the window so that its centre lands on the centre of the available screen area.
        move(area.center() - rect().center());
    }
    RunGuarded("TMainForm::FormShow", [] { AlignProxyWithDesktop(); });
}

} // namespace korim::check
