/*
 * Edits the advertising lines and their print switch, moving values between the controls, the
 * public fields and the register. Reading fills the fields and then the controls; sending goes the
 * other way, starting with takeOver. The switch goes to the register at each click, without
 * waiting for the send button or for OK.
 */
#include "CAdvertDlg.h"

#include "ui_CAdvertDlg.h"

#include <QSignalBlocker>

CAdvertDlg::CAdvertDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CAdvertDlg>()) {
    ui_->setupUi(this);
    lineControls_ = AdvertLineControls::of(*ui_);
    showFields();
    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readLines(); });
    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendLines(); });
    context_.connect(ui_->advertOnCheck, &QCheckBox::clicked, this, [this] { switchPrinting(); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CAdvertDlg::~CAdvertDlg() = default;

void CAdvertDlg::takeOver() {
    lineControls_.takeOver(fields);
    fields.printingOn = ui_->advertOnCheck->isChecked();
}

void CAdvertDlg::showFields() {
    lineControls_.show(fields);
    const QSignalBlocker switchBlocker(ui_->advertOnCheck);
    ui_->advertOnCheck->setChecked(fields.printingOn);
}

void CAdvertDlg::readSwitch() {
    // Only an answer of 1 counts as on; the line controls are left alone.
    fields.printingOn = context_.session().readAdvertEnabled() == 1;
    const QSignalBlocker switchBlocker(ui_->advertOnCheck);
    ui_->advertOnCheck->setChecked(fields.printingOn);
}

void CAdvertDlg::readLines() {
    std::array<std::string, kAdvertLineCount> lines;
    std::array<bool, kAdvertLineCount> doubleSize{};
    context_.session().readAdvertLines(lines, doubleSize);
    fields.lines = decodeAdvertLines(lines);
    fields.doubleSize = doubleSize;
    showFields();
}

void CAdvertDlg::sendLines() {
    // Without this the register would get the lines last stored in fields, not those now in the
    // controls.
    takeOver();
    context_.session().writeAdvertLines(encodeAdvertLines(fields.lines), fields.doubleSize);
}

void CAdvertDlg::switchPrinting() {
    fields.printingOn = ui_->advertOnCheck->isChecked();
    context_.session().setAdvertEnabled(fields.printingOn);
}

void CAdvertDlg::accept() {
    // Closing without accept skips this, so edits neither taken over nor sent give way to fields
    // at the next showFields.
    takeOver();
    QDialog::accept();
}
