/*
 * Opens the serial link to the register and hands each run of bytes on the line to a transcript
 * and a watcher. The constructor settles the device, opens the transcript and only then connects,
 * so recording covers the connection from its first byte. Tapped events arrive in take, and after
 * a command the caller runs check, which turns the state of the last reply into an exception.
 */
#include "RegisterLink.h"

#include "ComPort.h"
#include "EcrProtocol.h"
#include "Errors.h"
#include "PortMap.h"
#include "TappedLink.h"

#include <cstdlib>
#include <ctime>

namespace dravlin::cli {

namespace {

PortSettings settingsFor(const LinkOptions& options) {
    return PortSettings(options.port, options.baud, port::kEightDataBits, port::kNoParity,
                        port::kOneStopBit, port::kNoHandshake, port::kDtrOff);
}

} // namespace

std::string recordingNote(const LinkOptions& options, const std::string& device) {
    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    return "COM" + std::to_string(options.port) + " (" + device + "), " +
           std::to_string(options.baud) + " baud, recorded " + when;
}

RegisterLink::RegisterLink(const LinkOptions& options,
                           std::function<void(const std::string&)> transcriptLost)
    : transcriptLost_(std::move(transcriptLost)),
      connection_([this](const PortSettings& settings) -> std::unique_ptr<SerialLink> {
          // The tap keeps a pointer to this object, which holds because the class can be neither
          // copied nor moved.
          auto tapped =
              std::make_unique<TappedLink>(std::make_unique<ComPort>(settings), realClock());
          tapped->setTap([this](const LineEvent& event) { take(event); });
          return tapped;
      }) {
    // A device named outright stands for its COM number in this process only, so the transcript
    // note and the port name what was opened.
    if (!options.device.empty()) {
        // The final 1 replaces a value already in the environment; this has to come before the
        // port is resolved for the note.
        setenv(("DRAVLIN_COM" + std::to_string(options.port)).c_str(), options.device.c_str(), 1);
    }
    if (!options.recordFile.empty()) {
        const std::string device = resolvePortDevice(options.port);
        if (const std::string problem =
                transcript_.open(options.recordFile, recordingNote(options, device));
            !problem.empty()) {
            throw FileError{problem};
        }
    }
    connection_.connect(settingsFor(options));
}

RegisterLink::~RegisterLink() {
    // Disconnecting comes first, so bytes it may still move find the transcript open.
    connection_.disconnect();
    transcript_.close();
}

void RegisterLink::take(const LineEvent& event) {
    // The write stands before the test of the callback, so recording goes on even when nobody
    // asked to be told of a loss.
    if (transcript_.isOpen() && !transcript_.write(event) && transcriptLost_) {
        // Once: later writes are not tried.
        transcriptLost_(transcript_.error());
        transcriptLost_ = {};
    }
    if (watcher_) {
        watcher_(event);
    }
}

void RegisterLink::check() const {
    // Tested before the status, which says nothing when the reply itself was not understood.
    if (!connection_.session()->lastReplyUnderstood()) {
        throw CommError{kErrorSync};
    }
    if (const int status = connection_.session()->lastStatus(); status != 0) {
        throw Refusal{status};
    }
}

} // namespace dravlin::cli
