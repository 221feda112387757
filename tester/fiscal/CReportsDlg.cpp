/*
 * Prints the register's reports through the session: daily ones stamped with a clock record read
 * from the register, periodic ones between the two picked dates. The dates pass from the pickers
 * through fields and are turned into clock records only when a periodic report is printed.
 */
#include "CReportsDlg.h"

#include "SerbianDates.h"

#include "ui_CReportsDlg.h"

#include <QSignalBlocker>

namespace {

// Counts the year from kYearBase, so a date in the base year itself gives 0. Only year, month and
// day are assigned.
dravlin::ClockRecord dayOf(const QDate& date) {
    dravlin::ClockRecord day;
    day.year = date.year() - dravlin::kYearBase;
    day.month = date.month();
    day.day = date.day();
    return day;
}

} // namespace

CReportsDlg::CReportsDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CReportsDlg>()) {
    ui_->setupUi(this);
    showSerbianDates(*ui_->fromEdit);
    showSerbianDates(*ui_->toEdit);
    // Set before showFields(), which would otherwise put null dates into the pickers.
    fields.from = fields.to = QDate::currentDate();
    showFields();
    context_.connect(ui_->dailyButton, &QPushButton::clicked, this, [this] { printDaily(); });
    context_.connect(ui_->fiftyButton, &QPushButton::clicked, this, [this] { printDailyRun(); });
    context_.connect(ui_->periodicButton, &QPushButton::clicked, this,
                     [this] { printPeriodic(true); });
    context_.connect(ui_->nonFiscalButton, &QPushButton::clicked, this,
                     [this] { printPeriodic(false); });
    context_.connect(ui_->interimButton, &QPushButton::clicked, this,
                     [this] { context_.session().printInterimReport(); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CReportsDlg::~CReportsDlg() = default;

void CReportsDlg::takeOver() {
    fields.from = ui_->fromEdit->date();
    fields.to = ui_->toEdit->date();
}

void CReportsDlg::showFields() {
    const QSignalBlocker fromBlocker(ui_->fromEdit);
    const QSignalBlocker toBlocker(ui_->toEdit);
    ui_->fromEdit->setDate(fields.from);
    ui_->toEdit->setDate(fields.to);
}

void CReportsDlg::printDaily() {
    dravlin::EcrSession& ecr = context_.session();
    // Read anew for each report, so in a long run every report carries the time of its own round.
    const dravlin::ClockRecord now = ecr.readClock();
    ecr.printDailyReport(now);
}

// Each round reads the clock again; a stop comes between two rounds, never inside a report.
void CReportsDlg::printDailyRun() {
    LongOperation& run = context_.longOperation();
    run.run(kDailyRun, [this, &run](int) {
        printDaily();
        // Comes after the report, so a run of all 50 rounds spends 25 seconds in pauses (50 times
        // 500 ms).
        run.pause(kRunPauseMs);
        return true;
    });
}

// Dates only, sent as chosen: the register judges the period.
void CReportsDlg::printPeriodic(bool fiscal) {
    takeOver();
    context_.session().printPeriodicReport(dayOf(fields.from), dayOf(fields.to), fiscal);
}

// OK keeps the picked dates in fields, from which the next opening fills the pickers.
void CReportsDlg::accept() {
    takeOver();
    QDialog::accept();
}
