/*
 * Passes line events to the assembler, whose callback puts the resulting rows into the model, and
 * while a recording is open writes the same events to the transcript. Link errors go to the
 * assembler only. Their times count from the last startLine, or from construction before the first
 * one.
 */
#include "ProtocolLog.h"

#include "SystemReason.h"

#include <QFile>

// model_ is declared before assembler_, so it is built before the callback can reach it and
// destroyed after it.
ProtocolLog::ProtocolLog(dravlin::SessionClock& clock, std::size_t rowLimit)
    : clock_(clock), lineStartMs_(clock.nowMs()), model_(rowLimit),
      assembler_(
          [this](const dravlin::ExchangeRecord& row, bool added) { model_.take(row, added); }) {}

void ProtocolLog::startLine() {
    lineStartMs_ = clock_.nowMs();
}

void ProtocolLog::take(const dravlin::LineEvent& event) {
    assembler_.take(event);
    if (writer_.isOpen() && !writer_.write(event)) {
        // The path is read while the writer is still open, and the listener is told only after the
        // close.
        const QString path = recordingPath();
        writer_.close();
        if (recordingStopped_) {
            recordingStopped_(QStringLiteral("Snimanje prekinuto: upis u %1 nije uspeo (%2).")
                                  .arg(path, QString::fromLocal8Bit(
                                                 dravlin::systemReason(writer_.systemError()))));
        }
    }
}

void ProtocolLog::noteLinkError(int code) {
    // With the line started at 5000 ms and the clock at 5200, the error is noted at 200.
    assembler_.noteLinkError(code, clock_.nowMs() - lineStartMs_);
}

QString ProtocolLog::startRecording(const QString& path, const QString& note) {
    const std::string error =
        writer_.open(QFile::encodeName(path).toStdString(), note.toStdString());
    if (error.empty()) {
        return {};
    }
    // The system's reason in the workbench's words, as the port's are.
    return path + QStringLiteral(": ") +
           QString::fromLocal8Bit(dravlin::systemReason(writer_.systemError()));
}

void ProtocolLog::stopRecording() {
    writer_.close();
}
