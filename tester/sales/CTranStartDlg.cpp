/*
 * Collects two texts and hands them over in fields when the dialog is accepted.
 */
#include "CTranStartDlg.h"

#include "ui_CTranStartDlg.h"

#include <QSignalBlocker>

CTranStartDlg::CTranStartDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CTranStartDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CTranStartDlg::~CTranStartDlg() = default;

void CTranStartDlg::takeOver() {
    fields.cashier = ui_->cashierEdit->text();
    fields.registerNumber = ui_->registerEdit->text();
}

void CTranStartDlg::showFields() {
    const QSignalBlocker cashierBlocker(ui_->cashierEdit);
    const QSignalBlocker registerBlocker(ui_->registerEdit);
    ui_->cashierEdit->setText(fields.cashier);
    ui_->registerEdit->setText(fields.registerNumber);
}

void CTranStartDlg::accept() {
    // Taken before the base class closes the dialog, so whoever reacts to the acceptance finds the
    // typed values in fields. Rejecting skips this and leaves fields as they were.
    takeOver();
    QDialog::accept();
}
