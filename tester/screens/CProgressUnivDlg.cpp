/*
 * Shows the bar, the count text and the stop button for work that runs on the same thread. Values
 * come in through onProgress, or through fields followed by showFields. The stop goes out as a
 * flag which the work has to poll, as nothing here interrupts it. The flag stays set until
 * clearStop, so each new run must call that first.
 */
#include "CProgressUnivDlg.h"

#include "ui_CProgressUnivDlg.h"

#include <QSignalBlocker>

CProgressUnivDlg::CProgressUnivDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::CProgressUnivDlg>()) {
    ui_->setupUi(this);
    connect(ui_->stopButton, &QPushButton::clicked, this, [this] { requestStop(); });
}

void CProgressUnivDlg::requestStop() {
    stopRequested_ = true;
    ui_->stopButton->setEnabled(false);
    ui_->stopButton->setText(QStringLiteral("Prekida se..."));
    ui_->stopButton->setToolTip(
        QStringLiteral("Prekid je primljen; akcija staje posle komande koja je u toku."));
    // The operation holds the event loop: painted now, or only after the command.
    repaint();
}

void CProgressUnivDlg::clearStop() {
    stopRequested_ = false;
    ui_->stopButton->setEnabled(true);
    ui_->stopButton->setText(QStringLiteral("Prekini"));
    ui_->stopButton->setToolTip({});
}

CProgressUnivDlg::~CProgressUnivDlg() = default;

void CProgressUnivDlg::onProgress(int value) {
    if (value == -1) {
        show();
        return;
    }
    // Only the position changes here; fields.count is shown again as it was last set.
    fields.position = value;
    showFields();
    // The operation holds the event loop until it ends, so waiting for it would show nothing.
    repaint();
    if (value == 100) {
        hide();
    }
}

void CProgressUnivDlg::reject() {
    requestStop();
}

void CProgressUnivDlg::setRange(int minimum, int maximum) {
    ui_->progressBar->setRange(minimum, maximum);
}

void CProgressUnivDlg::takeOver() {
    fields.position = ui_->progressBar->value();
    fields.count = ui_->countLabel->text();
}

void CProgressUnivDlg::showFields() {
    // setValue would emit valueChanged; the blocker holds the signal back while the fields are
    // written to the window.
    const QSignalBlocker blocker(ui_->progressBar);
    ui_->progressBar->setValue(fields.position);
    ui_->countLabel->setText(fields.count);
}
