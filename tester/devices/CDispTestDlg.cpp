/*
 * Shows two lines of text on the register's customer display. The button takes both edits into
 * fields, encodes each line as Windows-1250 and passes the pair to the session in one call.
 */
#include "CDispTestDlg.h"

#include "Cp1250.h"

#include "ui_CDispTestDlg.h"

#include <QSignalBlocker>

CDispTestDlg::CDispTestDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CDispTestDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendLines(); });
}

CDispTestDlg::~CDispTestDlg() = default;

void CDispTestDlg::takeOver() {
    fields.line1 = ui_->line1Edit->text();
    fields.line2 = ui_->line2Edit->text();
}

void CDispTestDlg::showFields() {
    // The blockers last until the function returns, so neither setText below raises a change
    // signal.
    const QSignalBlocker blockers[] = {QSignalBlocker(ui_->line1Edit),
                                       QSignalBlocker(ui_->line2Edit)};
    ui_->line1Edit->setText(fields.line1);
    ui_->line2Edit->setText(fields.line2);
}

// Sent exactly as typed, blanks and length included: what the display makes of it is the test.
void CDispTestDlg::sendLines() {
    // The lines sent come from fields, so the edits must be copied there first.
    takeOver();
    context_.session().showOnDisplay(encodeCp1250(fields.line1, "red displeja 1"),
                                     encodeCp1250(fields.line2, "red displeja 2"));
}
