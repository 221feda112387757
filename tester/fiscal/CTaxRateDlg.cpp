/*
 * Reads, edits and writes the register's nine tax rates. They stay as text in fields and become
 * whole hundredths only at the session calls, so reading formats the numbers into text and writing
 * parses the text back.
 */
#include "CTaxRateDlg.h"

#include "Amount.h"
#include "Cp1250.h"

#include "ui_CTaxRateDlg.h"

#include <QSignalBlocker>

CTaxRateDlg::CTaxRateDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CTaxRateDlg>()) {
    ui_->setupUi(this);
    // Filled before showFields(), so the edits start with a rate and not with empty text.
    fields.rates.fill(QStringLiteral("0.00"));
    showFields();
    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readRates(); });
    context_.connect(ui_->writeButton, &QPushButton::clicked, this, [this] { writeRates(); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CTaxRateDlg::~CTaxRateDlg() = default;

std::array<QLineEdit*, CTaxRateDlg::kRates> CTaxRateDlg::edits() const {
    return {ui_->rate1Edit, ui_->rate2Edit, ui_->rate3Edit, ui_->rate4Edit, ui_->rate5Edit,
            ui_->rate6Edit, ui_->rate7Edit, ui_->rate8Edit, ui_->rate9Edit};
}

void CTaxRateDlg::takeOver() {
    const auto controls = edits();
    for (std::size_t i = 0; i < kRates; ++i) {
        fields.rates[i] = controls[i]->text();
    }
}

void CTaxRateDlg::showFields() {
    const auto controls = edits();
    for (std::size_t i = 0; i < kRates; ++i) {
        const QSignalBlocker blocker(controls[i]);
        controls[i]->setText(fields.rates[i]);
    }
}

void CTaxRateDlg::readRates() {
    // Read into a local array, so a read that throws leaves the texts in fields as they were.
    std::array<std::int32_t, kRates> rates{};
    context_.session().readTaxRates(rates);
    for (std::size_t i = 0; i < kRates; ++i) {
        fields.rates[i] = QString::fromStdString(dravlin::formatAmount(rates[i], 2));
    }
    showFields();
}

// The rates go with the register's own clock, read just before: never the computer's.
void CTaxRateDlg::writeRates() {
    takeOver();
    std::array<std::int32_t, kRates> rates{};
    for (std::size_t i = 0; i < kRates; ++i) {
        // With two decimals "18.00" becomes 1800. All nine texts are parsed before the session is
        // used, so one that makes the parser throw stops the write before the clock is read.
        rates[i] = dravlin::parseAmount(encodeCp1250(fields.rates[i]), 2);
    }
    dravlin::EcrSession& ecr = context_.session();
    const dravlin::ClockRecord now = ecr.readClock();
    ecr.writeTaxRates(rates, now);
}

// Takes the texts over on OK, so unwritten edits are shown again at the next opening.
void CTaxRateDlg::accept() {
    takeOver();
    QDialog::accept();
}
