#include "CInfoDlg.h"

#include "Cp1250.h"
#include "screens/WholeNumberField.h"

#include "ui_CInfoDlg.h"

#include <QSignalBlocker>

CInfoDlg::CInfoDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CInfoDlg>()) {
    ui_->setupUi(this);
    showFields();
    context_.connect(ui_->printButton, &QPushButton::clicked, this, [this] { printLine(); });
    context_.connect(ui_->endButton, &QPushButton::clicked, this,
                     [this] { context_.session().endInfoPrint(); });
}

CInfoDlg::~CInfoDlg() = default;

void CInfoDlg::takeOver() {
    fields.text = ui_->textEdit->text();
    takeWholeNumber(*ui_->numberEdit, context_.prompts(), fields.number);
}

void CInfoDlg::showFields() {
    const QSignalBlocker blockers[] = {QSignalBlocker(ui_->textEdit),
                                       QSignalBlocker(ui_->numberEdit)};
    ui_->textEdit->setText(fields.text);
    ui_->numberEdit->setText(QString::number(fields.number));
}

// A refused number does not hold the line back: an info line is harmless, and the engineers know
// the screen to print it with the number last accepted.
void CInfoDlg::printLine() {
    takeOver();
    context_.session().printInfoLine(encodeCp1250(fields.text, "tekst info stampe"), fields.number);
}
