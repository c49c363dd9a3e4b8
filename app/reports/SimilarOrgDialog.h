#pragma once
// The dialog that lets the user choose among the names an organisation (or
// a person's organisations) expands to. The expansion itself is
// SimilarOrgs.h; this only shows its entries and collects the ticks.
#include "client/SimilarOrgs.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korim {

class TselectSimilarForm : public QDialog {
public:
    explicit TselectSimilarForm(QWidget* parent = nullptr);

    int SimilarMode = SimilarModeOrg;
    std::string SimilarInput;
    std::string SimilarResult;
    int CandidateCount = 0;

    // Expands SimilarInput over the search (the service's when none given).
    void ExpandOrgNames(const SimilarSearch& search = {});
    // Fills the list from the candidates; called before the dialog shows.
    void FormShow();
    void chkListClick();
    void BtnAddOrgClick();
    void AutoOrgExtChkBxClick();
    // "继续": the result from the ticks; false (the dialog stays) when an
    // organisation must be chosen and none is ticked.
    bool RzButtonClick();

    QListWidget* similarChkLstBx;
    QGroupBox* similarGBx;
    QPlainTextEdit* RzMemo;
    QCheckBox* AutoOrgExtChkBx;
    QCheckBox* chkList;
    QLineEdit* EdtName;
    QPushButton* BtnAddOrg;
    QPushButton* RzButton;

private:
    std::vector<std::string> candidates_;
};

// The organisation text a report uses after the expansion: the input itself
// when nothing is to expand or the dialog is not needed, the chosen names,
// or nothing (the report does not start) when the dialog was closed.
std::optional<std::string> ChooseSimilarNames(QWidget* parent, int mode, const std::string& input,
                                              const SimilarSearch& search = {});

} // namespace korim
