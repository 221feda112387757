#pragma once

#include "ExchangeAssembler.h"
#include "ExchangeModel.h"
#include "LineEvent.h"
#include "SessionClock.h"
#include "Transcript.h"

#include <QString>

#include <functional>

// Everything that crosses the register's line in the run: decoded into the protocol view's rows
// and, while recording, written to a transcript as it goes. One for the main window's whole run,
// so the sequence numbers go on over reconnections.
class ProtocolLog {
public:
    explicit ProtocolLog(dravlin::SessionClock& clock,
                         std::size_t rowLimit = ExchangeModel::kRowLimit);

    ExchangeModel& model() { return model_; }

    // A new link: its runs are timed from now.
    void startLine();
    // One run of bytes, timed from startLine.
    void take(const dravlin::LineEvent& event);
    // The next request frame is the monitor's raw send.
    void noteRaw() { assembler_.markRaw(); }
    // The engine gave up on the open exchange with this link error.
    void noteLinkError(int code);

    // Empty when recording started; otherwise the reason. note goes into the header.
    QString startRecording(const QString& path, const QString& note);
    void stopRecording();
    bool isRecording() const { return writer_.isOpen(); }
    QString recordingPath() const { return QString::fromStdString(writer_.path()); }
    // Told once when a write fails and the recording stops, with the reason.
    void setRecordingStopped(std::function<void(const QString&)> told) {
        recordingStopped_ = std::move(told);
    }

private:
    dravlin::SessionClock& clock_;
    std::int64_t lineStartMs_ = 0;
    ExchangeModel model_;
    dravlin::ExchangeAssembler assembler_;
    dravlin::TranscriptWriter writer_;
    std::function<void(const QString&)> recordingStopped_;
};
