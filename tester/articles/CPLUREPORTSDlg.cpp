/*
 * Moves four report choices between the widgets and the fields. The constructor shows the defaults
 * through showFields, and the print button calls takeOver, which leaves the dialog open.
 */
#include "CPLUREPORTSDlg.h"

#include "ui_CPLUREPORTSDlg.h"

#include <QSignalBlocker>

CPLUREPORTSDlg::CPLUREPORTSDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CPLUREPORTSDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->printButton, &QPushButton::clicked, this, [this] { takeOver(); });
}

CPLUREPORTSDlg::~CPLUREPORTSDlg() = default;

void CPLUREPORTSDlg::takeOver() {
    // Only the second radio of each pair is read; if it is not checked, the choice is 0.
    fields.length = ui_->longRadio->isChecked() ? 1 : 0;
    fields.mode = ui_->clearRadio->isChecked() ? 1 : 0;
    fields.scope = ui_->allRadio->isChecked() ? 1 : 0;
    // The index is -1 when no item is current; the rate held before then stays.
    if (ui_->rateCombo->currentIndex() >= 0) {
        fields.rate = ui_->rateCombo->currentIndex();
    }
}

void CPLUREPORTSDlg::showFields() {
    // Kept in a named array so that the signals stay blocked until the function returns.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui_->shortRadio), QSignalBlocker(ui_->longRadio),
        QSignalBlocker(ui_->readRadio),  QSignalBlocker(ui_->clearRadio),
        QSignalBlocker(ui_->soldRadio),  QSignalBlocker(ui_->allRadio),
        QSignalBlocker(ui_->rateCombo)};
    (fields.length == 1 ? ui_->longRadio : ui_->shortRadio)->setChecked(true);
    (fields.mode == 1 ? ui_->clearRadio : ui_->readRadio)->setChecked(true);
    (fields.scope == 1 ? ui_->allRadio : ui_->soldRadio)->setChecked(true);
    ui_->rateCombo->setCurrentIndex(fields.rate);
}
