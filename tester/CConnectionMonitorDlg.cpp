#include "CConnectionMonitorDlg.h"

#include "Cp1250.h"
#include "Guard.h"
#include "MonitorFormat.h"

#include "ui_CConnectionMonitorDlg.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

CConnectionMonitorDlg::CConnectionMonitorDlg(ScreenContext context)
    : QDialog(nullptr), context_(std::move(context)),
      ui_(std::make_unique<Ui::CConnectionMonitorDlg>()) {
    ui_->setupUi(this);
    setFont(monitorFont());

    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendCommand(); });
    context_.connect(ui_->usButton, &QPushButton::clicked, this, [this] { appendCharacter(0x1F); });
    context_.connect(ui_->lfButton, &QPushButton::clicked, this, [this] { appendCharacter(0x0A); });
    context_.connect(ui_->tabButton, &QPushButton::clicked, this,
                     [this] { appendCharacter(0x09); });
    // "Brisi Buffer" has no action: the trace is the tester's only log and is never cleared.
}

CConnectionMonitorDlg::~CConnectionMonitorDlg() = default;

void CConnectionMonitorDlg::addDebugLine(const QString& text) {
    addOnTop(debugLog_, ui_->debugPane, {text});
}

void CConnectionMonitorDlg::addCommBlock(const std::string& bytes) {
    addOnTop(commLog_, ui_->commPane,
             {decodeCp1250(formatTextLine(bytes)), decodeCp1250(formatHexLine(bytes))});
}

// The pane takes only the new lines at the top and loses the oldest at the bottom, so a block
// costs the same at the ten-thousandth frame as at the first. Nothing is painted here: the hooks
// run inside a register operation, and the pane repaints when the event loop runs again.
void CConnectionMonitorDlg::addOnTop(PaneLog& log, QPlainTextEdit* pane, const QStringList& lines) {
    const bool wasEmpty = log.size() == 0;
    const std::size_t dropped = log.addOnTop(lines);

    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) {
        shown.append(paneLine(line));
    }
    if (wasEmpty) {
        pane->setPlainText(shown.join(QLatin1Char('\n')));
    } else {
        QTextCursor top(pane->document());
        top.movePosition(QTextCursor::Start);
        top.insertText(shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (dropped > 0) {
        const QTextBlock lastKept =
            pane->document()->findBlockByNumber(static_cast<int>(log.size()) - 1);
        QTextCursor tail(pane->document());
        tail.setPosition(lastKept.position() + lastKept.length() - 1);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
}

void CConnectionMonitorDlg::enableSending() {
    ui_->sendButton->setEnabled(true);
    ui_->clearButton->setEnabled(true);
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
    const std::string answer = context_.session().sendRaw(encodeCp1250(fields.command));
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
