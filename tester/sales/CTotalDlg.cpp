/*
 * Shows the register's counters in a fixed row of edit fields. readTotals fetches them from the
 * session, decodes them into fields and calls showFields. edits gives the controls in counter
 * order, so index i means the same counter in the reply, in fields and on the screen.
 */
#include "CTotalDlg.h"

#include "Cp1250.h"

#include "ui_CTotalDlg.h"

#include <QSignalBlocker>

CTotalDlg::CTotalDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CTotalDlg>()) {
    ui_->setupUi(this);
    showFields();
}

CTotalDlg::~CTotalDlg() = default;

std::array<QLineEdit*, CTotalDlg::kTotals> CTotalDlg::edits() const {
    return {ui_->total1,  ui_->total2,  ui_->total3, ui_->total4, ui_->total5,
            ui_->total6,  ui_->total7,  ui_->total8, ui_->total9, ui_->total10,
            ui_->total11, ui_->total12, ui_->total13};
}

void CTotalDlg::readTotals() {
    std::array<std::string, kTotals> totals;
    // Read into a local array, so a read that throws leaves both the fields and the screen
    // unchanged.
    context_.session().readTotalizers(totals);
    for (std::size_t i = 0; i < kTotals; ++i) {
        fields.totals[i] = decodeCp1250(totals[i]);
    }
    showFields();
}

void CTotalDlg::takeOver() {
    const auto controls = edits();
    for (std::size_t i = 0; i < kTotals; ++i) {
        fields.totals[i] = controls[i]->text();
    }
}

void CTotalDlg::showFields() {
    const auto controls = edits();
    for (std::size_t i = 0; i < kTotals; ++i) {
        const QSignalBlocker blocker(controls[i]);
        controls[i]->setText(fields.totals[i]);
        // setText leaves the cursor at the end; moving it back shows the beginning of a text wider
        // than its field.
        controls[i]->setCursorPosition(0);
    }
}
