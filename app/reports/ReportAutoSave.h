#pragma once
// Auto-save of fund and comprehensive reports: once the run of the tab they
// watch has finished its report, the tab is shown and saved.
#include "common/mainwindow/ReportInputs.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korim {

class MainWindow;
class TCreatRpt;
class ReportSaving;
class ReportSavingHost;
class TTimer;

class ReportAutoSave : public QObject {
public:
    using RunOfTab = std::function<std::shared_ptr<TCreatRpt>(const std::string& tag)>;
    // The saver is asked for at each save: the window makes it after this.
    using SaverOf = std::function<ReportSaving&()>;
    ReportAutoSave(ReportSavingHost& form, SaverOf saver, std::shared_ptr<MainWindow> core,
                   RunOfTab runOf, QObject* parent);

    // Starts watching the tab for a fund or comprehensive run; other kinds
    // are not saved on their own.
    void Arm(ReportKind kind, const std::string& tag);

    TTimer* tmr_JJ = nullptr;
    TTimer* tmr_ZH = nullptr;
    // After the run's end, before the save dialog (clock time).
    static constexpr uint64_t AutoSaveDelayMs = 3000;

private:
    struct Watch {
        std::string tag;
        bool ready = false; // the run has ended with its report
        uint64_t readySince = 0;
    };
    // kindTab: the kind whose save button the save clicks.
    void Tick(TTimer& timer, Watch& watch, int kindTab);
    int TabIndexOf(const std::string& tag) const;

    ReportSavingHost& form_;
    SaverOf saver_;
    std::shared_ptr<MainWindow> core_;
    RunOfTab runOf_;
    Watch fundWatch_;
    Watch combinedWatch_;
};

} // namespace korim
