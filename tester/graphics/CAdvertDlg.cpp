#include "CAdvertDlg.h"

#include "Cp1250.h"

#include "ui_CAdvertDlg.h"

#include <QSignalBlocker>

CAdvertDlg::CAdvertDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CAdvertDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readLines(); });
    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendLines(); });
    context_.connect(ui_->advertOnCheck, &QCheckBox::clicked, this, [this] { switchPrinting(); });
    context_.connect(ui_->okButton, &QPushButton::clicked, this, [this] { accept(); });
}

CAdvertDlg::~CAdvertDlg() = default;

std::array<QLineEdit*, CAdvertDlg::kLines> CAdvertDlg::lineEdits() const {
    return {ui_->line1Edit, ui_->line2Edit, ui_->line3Edit, ui_->line4Edit,
            ui_->line5Edit, ui_->line6Edit, ui_->line7Edit};
}

std::array<QCheckBox*, CAdvertDlg::kLines> CAdvertDlg::doubleChecks() const {
    return {ui_->double1Check, ui_->double2Check, ui_->double3Check, ui_->double4Check,
            ui_->double5Check, ui_->double6Check, ui_->double7Check};
}

void CAdvertDlg::takeOver() {
    const auto edits = lineEdits();
    const auto checks = doubleChecks();
    for (std::size_t i = 0; i < kLines; ++i) {
        fields.lines[i] = edits[i]->text();
        fields.doubleSize[i] = checks[i]->isChecked();
    }
    fields.printingOn = ui_->advertOnCheck->isChecked();
}

void CAdvertDlg::showFields() {
    const auto edits = lineEdits();
    const auto checks = doubleChecks();
    for (std::size_t i = 0; i < kLines; ++i) {
        const QSignalBlocker editBlocker(edits[i]);
        const QSignalBlocker checkBlocker(checks[i]);
        edits[i]->setText(fields.lines[i]);
        checks[i]->setChecked(fields.doubleSize[i]);
    }
    const QSignalBlocker switchBlocker(ui_->advertOnCheck);
    ui_->advertOnCheck->setChecked(fields.printingOn);
}

void CAdvertDlg::readSwitch() {
    fields.printingOn = context_.session().readAdvertEnabled() == 1;
    const QSignalBlocker switchBlocker(ui_->advertOnCheck);
    ui_->advertOnCheck->setChecked(fields.printingOn);
}

void CAdvertDlg::readLines() {
    std::array<std::string, kLines> lines;
    std::array<bool, kLines> doubleSize{};
    context_.session().readAdvertLines(lines, doubleSize);
    for (std::size_t i = 0; i < kLines; ++i) {
        fields.lines[i] = decodeCp1250(lines[i]);
    }
    fields.doubleSize = doubleSize;
    showFields();
}

void CAdvertDlg::sendLines() {
    takeOver();
    std::array<std::string, kLines> lines;
    for (std::size_t i = 0; i < kLines; ++i) {
        lines[i] = encodeCp1250(fields.lines[i], "reklamni red " + std::to_string(i + 1));
    }
    context_.session().writeAdvertLines(lines, fields.doubleSize);
}

void CAdvertDlg::switchPrinting() {
    fields.printingOn = ui_->advertOnCheck->isChecked();
    context_.session().setAdvertEnabled(fields.printingOn);
}

void CAdvertDlg::accept() {
    takeOver();
    QDialog::accept();
}
