/*
 * Builds the extension-options pop-up: three organisation entries that stand for the values 0 to 2
 * of AutoOrgExt, a separator, then one checkable entry for each row of Toggles. Every click writes
 * its new value to memory and to system.ini [IsShow] through WriteSwitch. Refresh ticks every
 * entry from the in-memory switches, once at construction and again each time the menu is about to
 * show. Entries are found again by object name, so the names set in the constructor must match
 * OrgEntries and the Toggles rows.
 */
#include "app/reports/ExtensionOptions.h"

#include "common/mainwindow/ReportInputs.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QAction>

#include <array>
#include <atomic>

namespace korim {

namespace {

// Object names of the organisation entries, indexed by tag; Refresh ticks the entry whose tag
// equals AutoOrgExt.
constexpr const char* OrgEntries[] = {"NJG1", "NJG2", "NJG3"};

// A switch of [IsShow] and its value in memory.
struct Switch {
    const char* entry;
    const char* caption;
    const char* key;
    std::atomic<int>* value;
    int tickedValue; // the value while the entry is ticked
};

const Switch Toggles[] = {
    {"NJG4", "启用机构名称英文扩展", "autoEnOrgExt", &AutoEnOrgExt, 1},
    {"NRw1", "启用人物名称英文扩展", "autoEnPersonExtInt", &AutoEnPersonExtInt, 1},
    // Ticked means an exact topic search: no fuzzy extension.
    {"NZT1", "启用主题词精确检索", "autoKeyExt", &AutoKeyExt, 0},
    {"NZT3", "启用主题词英文扩展", "autoEnDictExt", &AutoEnDictExt, 1},
};

// The in-memory value changes first, then the ini entry; the ini path is AppPath joined directly
// with "system.ini".
void WriteSwitch(std::atomic<int>& value, const char* key, int newValue) {
    value = newValue;
    WriteIniSetting(AppPath.Get() + "system.ini", "IsShow", key, IntToStr(newValue));
}

} // namespace

ExtensionOptionsMenu::ExtensionOptionsMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("PpSet"));
    static constexpr const char* OrgCaptions[] = {"自动进行机构名称扩展", "手动选择机构名称扩展",
                                                  "不进行机构名称扩展"};
    for (int tag = 0; tag < 3; ++tag) {
        QAction* entry = addAction(ToQString(OrgCaptions[tag]));
        entry->setObjectName(QLatin1String(OrgEntries[tag]));
        entry->setCheckable(true);
        connect(entry, &QAction::triggered, this,
                SafeSlot("NJG1", [this, tag](bool checked) { OrgEntryClicked(tag, checked); }));
    }
    addSeparator();
    for (const Switch& toggle : Toggles) {
        QAction* entry = addAction(ToQString(toggle.caption));
        entry->setObjectName(QLatin1String(toggle.entry));
        entry->setCheckable(true);
        // The lambda holds a reference into the static Toggles array, which outlives the menu.
        // Ticking writes tickedValue and unticking its complement, so for NZT1 a tick stores 0 and
        // an untick 1.
        connect(entry, &QAction::triggered, this, SafeSlot(toggle.entry, [&toggle](bool checked) {
                    WriteSwitch(*toggle.value, toggle.key,
                                checked ? toggle.tickedValue : 1 - toggle.tickedValue);
                }));
    }
    // Refreshing on every opening lets the ticks follow switches that changed elsewhere since the
    // menu was last shown.
    connect(this, &QMenu::aboutToShow, this, SafeSlot("PpSet", [this] { Refresh(); }));
    Refresh();
}

QAction* ExtensionOptionsMenu::Entry(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

void ExtensionOptionsMenu::Refresh() {
    for (int tag = 0; tag < 3; ++tag)
        Entry(OrgEntries[tag])->setChecked(AutoOrgExt == tag);
    for (const Switch& toggle : Toggles)
        Entry(toggle.entry)->setChecked(*toggle.value == toggle.tickedValue);
}

void ExtensionOptionsMenu::OrgEntryClicked(int tag, bool checked) {
    std::array<bool, 3> before{};
    for (int i = 0; i < 3; ++i)
        before[static_cast<size_t>(i)] = Entry(OrgEntries[i])->isChecked();
    // The click has toggled the entry already.
    before[static_cast<size_t>(tag)] = !checked;
    // ClickOrgExtEntry decides from the earlier ticks and the clicked tag both the ticks to show
    // and the value that is stored.
    const OrgExtChoice choice = ClickOrgExtEntry(before, tag);
    for (int i = 0; i < 3; ++i)
        Entry(OrgEntries[i])->setChecked(choice.ticks[static_cast<size_t>(i)]);
    WriteSwitch(AutoOrgExt, "autoOrgExt", choice.value);
}

} // namespace korim
