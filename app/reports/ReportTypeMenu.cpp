/*
 * Shows the report format as a 16×16 status glyph and offers it through a popup menu of three
 * checkable entries, only the Word one visible. ReportType is the state both sides read: a mouse
 * press ticks the entry whose tag equals it before the menu opens, and a triggered entry settles
 * all three ticks through ClickOrgExtEntry, stores the resulting value back in ReportType, writes
 * it to system.ini and redraws the glyph.
 */
#include "app/reports/ReportTypeMenu.h"

#include "app/widgets/Artwork.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <array>

namespace korim {

namespace {

constexpr int TypeCount = 3;
// Index in these arrays is the entry's tag; Entry finds each action again by the object name given
// here.
constexpr const char* EntryNames[TypeCount] = {"NRpt1", "NRpt2", "NRpt3"};
constexpr const char* EntryCaptions[TypeCount] = {"网页格式1（图形为Flash格式）",
                                                  "网页格式2（图形为图片格式）", "Word格式"};
// The type's picture is its value past the status pictures.
constexpr int FirstTypePicture = 9;

} // namespace

ReportTypeGlyph::ReportTypeGlyph(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("BtnRptType"));
    setFixedSize(16, 16);
    PpRptType = new QMenu(this);
    PpRptType->setObjectName(QStringLiteral("PpRptType"));
    for (int tag = 0; tag < TypeCount; ++tag) {
        QAction* entry = PpRptType->addAction(ToQString(EntryCaptions[tag]));
        entry->setObjectName(QLatin1String(EntryNames[tag]));
        entry->setCheckable(true);
        // Only the Word report is offered.
        entry->setVisible(tag == 2);
        // The slot gets the entry's own tag and its check state after Qt has toggled it.
        connect(entry, &QAction::triggered, this,
                SafeSlot("NRpt1", [this, tag](bool checked) { NRpt1Click(tag, checked); }));
    }
    ShowReportType();
}

QAction* ReportTypeGlyph::Entry(int tag) const {
    // The tag is clamped to 0..2, so an out-of-range tag such as -1 or 5 yields the first or last
    // entry instead of a null action.
    return PpRptType->findChild<QAction*>(QLatin1String(EntryNames[std::clamp(tag, 0, 2)]));
}

void ReportTypeGlyph::BtnRptTypeMouseDown(Qt::MouseButton button, const QPoint& globalPosition) {
    // Ticks are refreshed from ReportType on every press, so the menu shows a value changed
    // elsewhere.
    for (int tag = 0; tag < TypeCount; ++tag)
        Entry(tag)->setChecked(tag == ReportType);
    if (button == Qt::LeftButton)
        PpRptType->popup(globalPosition);
}

void ReportTypeGlyph::NRpt1Click(int tag, bool checked) {
    std::array<bool, TypeCount> before{};
    for (int i = 0; i < TypeCount; ++i)
        before[static_cast<size_t>(i)] = Entry(i)->isChecked();
    // The click has toggled the entry already.
    before[static_cast<size_t>(tag)] = !checked;
    // The entries follow the rule of the organisation-extension choice: one
    // checked at most, the last one when the first two are not.
    const OrgExtChoice choice = ClickOrgExtEntry(before, tag);
    // All three ticks are replaced by the choice's, including the clicked one.
    for (int i = 0; i < TypeCount; ++i)
        Entry(i)->setChecked(choice.ticks[static_cast<size_t>(i)]);
    ReportType = choice.value;
    ShowReportType();
    WriteIniSetting(AppPath.Get() + "system.ini", "IsShow", "ReportType", IntToStr(choice.value));
}

void ReportTypeGlyph::ShowReportType() {
    // For example, ReportType 2 (Word) shows picture 11.
    picture_ = ReportType + FirstTypePicture;
    setPixmap(StatusGlyph(picture_));
}

void ReportTypeGlyph::mousePressEvent(QMouseEvent* event) {
    BtnRptTypeMouseDown(event->button(), event->globalPosition().toPoint());
    // The base handler still runs after the menu is handled.
    QLabel::mousePressEvent(event);
}

} // namespace korim
