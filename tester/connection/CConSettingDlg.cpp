#include "CConSettingDlg.h"

#include "ui_CConSettingDlg.h"

#include <QSignalBlocker>

CConSettingDlg::CConSettingDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CConSettingDlg>()) {
    ui_->setupUi(this);
    showFields();
}

CConSettingDlg::~CConSettingDlg() = default;

// Only the selected item counts; text typed into a list's edit field is not read.
void CConSettingDlg::takeOver() {
    if (ui_->portCombo->currentIndex() >= 0) {
        fields.portIndex = ui_->portCombo->currentIndex();
    }
    if (ui_->speedCombo->currentIndex() >= 0) {
        fields.speedIndex = ui_->speedCombo->currentIndex();
    }
}

void CConSettingDlg::showFields() {
    const QSignalBlocker portBlocker(ui_->portCombo);
    const QSignalBlocker speedBlocker(ui_->speedCombo);
    ui_->portCombo->setCurrentIndex(fields.portIndex);
    ui_->speedCombo->setCurrentIndex(fields.speedIndex);
}

void CConSettingDlg::accept() {
    takeOver();
    QDialog::accept();
}
