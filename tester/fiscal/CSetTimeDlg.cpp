#include "CSetTimeDlg.h"

#include "SerbianDates.h"

#include "ui_CSetTimeDlg.h"

#include <QSignalBlocker>

CSetTimeDlg::CSetTimeDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CSetTimeDlg>()) {
    ui_->setupUi(this);
    // The pickers reach back to the start of the computer's time count, their value before a read.
    ui_->dateEdit->setMinimumDate(QDate(1752, 9, 14));
    showSerbianDates(*ui_->dateEdit);
    showFields();
    context_.connect(ui_->writeButton, &QPushButton::clicked, this, [this] { writeClock(); });
    context_.connect(ui_->forwardButton, &QPushButton::clicked, this,
                     [this] { context_.session().shiftClockHour(1); });
    context_.connect(ui_->backButton, &QPushButton::clicked, this,
                     [this] { context_.session().shiftClockHour(0); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CSetTimeDlg::~CSetTimeDlg() = default;

std::optional<std::pair<QDate, QTime>>
CSetTimeDlg::clockDateTime(const dravlin::ClockRecord& clock) {
    // A register year is 0..99; anything far off is garbage, and must not overflow the sum.
    if (clock.year < 0 || clock.year > 7999) {
        return std::nullopt;
    }
    const QDate date(dravlin::kYearBase + clock.year, clock.month, clock.day);
    const QTime time(clock.hour, clock.minute);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return std::make_pair(date, time);
}

void CSetTimeDlg::takeOver() {
    fields.date = ui_->dateEdit->date();
    fields.time = ui_->timeEdit->time();
}

void CSetTimeDlg::showFields() {
    const QSignalBlocker dateBlocker(ui_->dateEdit);
    const QSignalBlocker timeBlocker(ui_->timeEdit);
    ui_->dateEdit->setDate(fields.date);
    ui_->timeEdit->setTime(fields.time);
}

// The date comes from the date picker and the time from the time picker; the second is not sent.
void CSetTimeDlg::writeClock() {
    takeOver();
    dravlin::ClockRecord clock;
    clock.year = fields.date.year() - dravlin::kYearBase;
    clock.month = fields.date.month();
    clock.day = fields.date.day();
    clock.hour = fields.time.hour();
    clock.minute = fields.time.minute();
    context_.session().writeClock(clock);
}

void CSetTimeDlg::accept() {
    takeOver();
    QDialog::accept();
}
