#pragma once
// The pop-up of the search-extension switches ("设置报告扩展"). Every entry
// changes its switch at once, in memory and in system.ini [IsShow]; the ticks
// are read from the switches each time the menu opens.
#include <QMenu>

namespace korim {

class ExtensionOptionsMenu : public QMenu {
public:
    explicit ExtensionOptionsMenu(QWidget* parent = nullptr);
    // Ticks the entries as the switches stand.
    void Refresh();
    QAction* Entry(const char* name) const;

private:
    void OrgEntryClicked(int tag, bool checked);
};

} // namespace korim
