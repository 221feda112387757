/*
 * Carries one text between the name edit and the public fields. accept copies the edit into
 * fields.name before it closes the dialog, so the caller can read it afterwards; cancelling copies
 * nothing.
 */
#include "CPLUDeleteDlg.h"

#include "ui_CPLUDeleteDlg.h"

#include <QSignalBlocker>

CPLUDeleteDlg::CPLUDeleteDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CPLUDeleteDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->deleteButton, &QPushButton::clicked, this, [this] { accept(); });
    context_.connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
CPLUDeleteDlg::~CPLUDeleteDlg() = default;

void CPLUDeleteDlg::takeOver() {
    fields.name = ui_->nameEdit->text();
}

void CPLUDeleteDlg::showFields() {
    const QSignalBlocker blocker(ui_->nameEdit);
    ui_->nameEdit->setText(fields.name);
}

void CPLUDeleteDlg::accept() {
    takeOver();
    QDialog::accept();
}
