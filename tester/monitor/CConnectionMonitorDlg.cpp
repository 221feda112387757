#include "CConnectionMonitorDlg.h"

#include "Cp1250.h"
#include "PaneModel.h"
#include "screens/Guard.h"

#include "ui_CConnectionMonitorDlg.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Courier New where the platform has it; otherwise the monospace face every Debian desktop has.
QFont monitorFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

} // namespace

CConnectionMonitorDlg::CConnectionMonitorDlg(ScreenContext context, std::size_t paneLineLimit)
    : QDialog(nullptr), context_(std::move(context)),
      ui_(std::make_unique<Ui::CConnectionMonitorDlg>()) {
    ui_->setupUi(this);
    setFont(monitorFont());
    debugModel_ = new PaneModel(paneLineLimit, ui_->debugPane);
    ui_->debugPane->setModel(debugModel_);
    commModel_ = new PaneModel(paneLineLimit, ui_->commPane);
    ui_->commPane->setModel(commModel_);

    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendCommand(); });
    context_.connect(ui_->usButton, &QPushButton::clicked, this, [this] { appendCharacter(0x1F); });
    context_.connect(ui_->lfButton, &QPushButton::clicked, this, [this] { appendCharacter(0x0A); });
    context_.connect(ui_->tabButton, &QPushButton::clicked, this,
                     [this] { appendCharacter(0x09); });
    connect(ui_->protocolButton, &QPushButton::clicked, this,
            &CConnectionMonitorDlg::protocolWanted);
    // "Brisi Buffer" has no action: the trace is the tester's only log and is never cleared.
}

CConnectionMonitorDlg::~CConnectionMonitorDlg() = default;

// The hooks call these inside a register operation: the panes take the line at once and repaint
// when the event loop next runs.
void CConnectionMonitorDlg::addDebugLine(const QString& text) {
    debugModel_->addText(text);
}

void CConnectionMonitorDlg::addCommBlock(const std::string& bytes) {
    commModel_->addFrame(bytes);
}

QString CConnectionMonitorDlg::debugText() const {
    return debugModel_->log().text();
}

QString CConnectionMonitorDlg::commText() const {
    return commModel_->log().text();
}

void CConnectionMonitorDlg::enableSending() {
    ui_->sendButton->setEnabled(true);
    ui_->clearButton->setEnabled(true);
}

void CConnectionMonitorDlg::disableSending() {
    ui_->sendButton->setEnabled(false);
    ui_->clearButton->setEnabled(false);
}

void CConnectionMonitorDlg::takeOver() {
    fields.command = ui_->commandEdit->text();
}

void CConnectionMonitorDlg::showFields() {
    const QSignalBlocker blocker(ui_->commandEdit);
    if (ui_->commandEdit->text() != fields.command) {
        ui_->commandEdit->setText(fields.command);
    }
}

// The command goes out framed but otherwise as typed; the answer is shown undecoded. The command
// stays for the next try.
void CConnectionMonitorDlg::sendCommand() {
    takeOver();
    dravlin::EcrSession& session = context_.session();
    if (beforeRawSend_) {
        beforeRawSend_();
    }
    const std::string answer = session.sendRaw(encodeCp1250(fields.command, "komanda"));
    addDebugLine(decodeCp1250(answer));
}

void CConnectionMonitorDlg::appendCharacter(char16_t character) {
    takeOver();
    fields.command += QChar(character);
    showFields();
    ui_->commandEdit->setFocus();
    ui_->commandEdit->setCursorPosition(static_cast<int>(ui_->commandEdit->text().size()));
}

void CConnectionMonitorDlg::accept() {
    hide();
}

void CConnectionMonitorDlg::reject() {
    hide();
}

void CConnectionMonitorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
