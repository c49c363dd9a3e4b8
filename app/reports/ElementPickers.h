#pragma once
// The element pickers ("知识获取五要素导航"): candidates of the guidance
// service for organisations, persons, topic words and funds, or the
// subject-class tree, ticked and written back into the field of the kind tab
// as an OR expression.
#include "common/mainwindow/ReportInputs.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korim {

class ReportInputPanel;

class TNavigateForm2 : public QDialog {
public:
    // kindTab: the kind tab whose field receives the pick.
    TNavigateForm2(ReportInputPanel& panel, int kindTab, QWidget* parent = nullptr);

    int NaviMode = 0; // 0 organisation, 1 person, 2 topic word, 3 fund, 4 subject class
    std::string PresetText;

    // Prepares the form for its mode; a preset is navigated at once.
    void FormShow();
    void NavigateByKeyword();
    void AddNaviBtnClick();
    void AddXKBtnClick();
    void LoadCategoryTree();
    // Ticks or unticks every candidate ("全选").
    void CheckAll(bool on);

    QFrame* NaviRzPanel;
    QLineEdit* NaviEdt;
    QToolButton* SpeedButton1;
    QListWidget* RzCheckList;
    QCheckBox* RzCheckBox;
    QCheckBox* clearNaviRzChkBx;
    QPushButton* AddNaviBtn;
    QPushButton* Button1;
    QFrame* XKRzPanel;
    QTreeWidget* RzCheckTree;
    QCheckBox* clearRzChkBx;
    QPushButton* AddXKBtn;
    QPushButton* Button3;

private:
    // Writes the pick into the element's field of the kind tab.
    void WritePick(ReportElement element, const std::string& picked, bool clearOld, bool bare);

    ReportInputPanel& panel_;
    const int kindTab_;
    std::vector<ClassNode> nodes_;
    std::vector<QTreeWidgetItem*> items_; // one per node
};

// The picker button of a field: the form placed under the field, modal.
void OpenElementPicker(ReportInputPanel& panel, int kindTab, ReportElement element);

} // namespace korim
