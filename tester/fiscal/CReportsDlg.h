#pragma once

#include "screens/ScreenContext.h"

#include <QDate>
#include <QDialog>

#include <memory>

namespace Ui {
class CReportsDlg;
}

// The register's fiscal reports: the daily report (with the register's own clock, read just
// before), fifty of them in a row for endurance tests, the fiscal and non-fiscal periodic reports
// between two dates, and "Presek stanja". The main window's instance keeps its dates for the run;
// they start at the computer's date.
class CReportsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDailyRun = 50;
    // After every report of the run, the last included.
    static constexpr int kRunPauseMs = 500;

    struct Fields {
        QDate from;
        QDate to;
    };

    explicit CReportsDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CReportsDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    void printDaily();
    void printDailyRun();
    void printPeriodic(bool fiscal);

    ScreenContext context_;
    std::unique_ptr<Ui::CReportsDlg> ui_;
};
