/*
 * Writes the fiscal memory identifier and fiscalizes the register, each from its own button, and
 * opens the header and tax-rate screens through callbacks given at construction. Both write paths
 * copy the edits into fields, encode the text as Windows-1250 and call the session.
 */
#include "CFiskalizacijaDlg.h"

#include "Cp1250.h"

#include "ui_CFiskalizacijaDlg.h"

#include <QSignalBlocker>

// The openers run on later button clicks, so whatever they refer to must outlive this dialog.
CFiskalizacijaDlg::CFiskalizacijaDlg(ScreenContext context, Opener openHeader, Opener openTaxRates,
                                     QWidget* parent)
    : QDialog(parent), context_(std::move(context)), openHeader_(std::move(openHeader)),
      openTaxRates_(std::move(openTaxRates)), ui_(std::make_unique<Ui::CFiskalizacijaDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->writeIbfmButton, &QPushButton::clicked, this, [this] { writeIbfm(); });
    context_.connect(ui_->fiscalizeButton, &QPushButton::clicked, this, [this] { fiscalize(); });
    context_.connect(ui_->headerButton, &QPushButton::clicked, this, [this] { openHeader_(); });
    context_.connect(ui_->taxRatesButton, &QPushButton::clicked, this, [this] { openTaxRates_(); });
    // OK and Cancel only close: nothing here is kept after the screen.
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
    context_.connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CFiskalizacijaDlg::~CFiskalizacijaDlg() = default;

void CFiskalizacijaDlg::takeOver() {
    fields.ibfm = ui_->ibfmEdit->text();
    fields.pib = ui_->pibEdit->text();
}

void CFiskalizacijaDlg::showFields() {
    const QSignalBlocker ibfmBlocker(ui_->ibfmEdit);
    const QSignalBlocker pibBlocker(ui_->pibEdit);
    ui_->ibfmEdit->setText(fields.ibfm);
    ui_->pibEdit->setText(fields.pib);
}

void CFiskalizacijaDlg::writeIbfm() {
    takeOver();
    context_.session().writeFiscalMemoryId(encodeCp1250(fields.ibfm, "broj fiskalnog modula"));
}

// The register's own clock goes back to it: no date or time of the computer, and no question.
void CFiskalizacijaDlg::fiscalize() {
    // Takes over both edits, though only the PIB is used here.
    takeOver();
    dravlin::EcrSession& ecr = context_.session();
    // The clock has to be read first because its record is an argument of fiscalize(); if the read
    // throws, the method ends before anything is fiscalized.
    const dravlin::ClockRecord now = ecr.readClock();
    ecr.fiscalize(now, encodeCp1250(fields.pib, "PIB"));
}
