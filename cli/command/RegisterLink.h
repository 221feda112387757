#pragma once

#include "EcrConnection.h"
#include "Failures.h"
#include "LineEvent.h"
#include "Transcript.h"

#include <functional>
#include <string>

namespace dravlin::cli {

// Where and how the register is reached: a COM number resolved as every program of ours resolves
// it (DRAVLIN_COMn, the port map, /dev/ttyS<n-1>), or a device named outright.
struct LinkOptions {
    int port = 1;
    std::string device; // empty: resolve the port number
    int baud = 19200;
    std::string recordFile;
};

// The register, logged on as "Povezi" does it, with the line taped for --record and for play.
class RegisterLink {
public:
    // transcriptLost is told once, at the moment, when the transcript stops being written whole.
    // @throws CommError as the connection raised it; FileError when the transcript cannot be
    //         created, before anything is opened
    explicit RegisterLink(const LinkOptions& options,
                          std::function<void(const std::string&)> transcriptLost = {});
    ~RegisterLink();

    RegisterLink(const RegisterLink&) = delete;
    RegisterLink& operator=(const RegisterLink&) = delete;

    EcrSession& session() { return *connection_.session(); }

    // After each register command: a reply that was not understood is a link error, a refusal
    // is the register's verdict.
    // @throws CommError kErrorSync; Refusal
    void check() const;

    // Why the transcript is not whole (with its path); empty while it is, or with no transcript.
    const std::string& transcriptProblem() const { return transcript_.error(); }

    // Sees every run of bytes, after the transcript has it.
    void setWatcher(std::function<void(const LineEvent&)> watcher) {
        watcher_ = std::move(watcher);
    }

private:
    void take(const LineEvent& event);

    TranscriptWriter transcript_;
    std::function<void(const std::string&)> transcriptLost_;
    std::function<void(const LineEvent&)> watcher_;
    EcrConnection connection_;
};

// The transcript's note: "COM1 (/dev/pts/3), 19200 baud, recorded 2026-12-16T03:37:09".
std::string recordingNote(const LinkOptions& options, const std::string& device);

} // namespace dravlin::cli
