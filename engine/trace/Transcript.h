#pragma once

#include "LineEvent.h"

#include <cstdio>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace dravlin {

// The line as a text a person can read and diff: one run of bytes a line, in order,
//
//     1234 > 1B 50 2A 75 33 32 1B 5C  |.P*u32.\|
//
// milliseconds since the recording started, ">" sent to the register or "<" received from it,
// the bytes in hex, and after "|" the same bytes as text (a dot for anything unprintable). Lines
// that start with "#" are comments; the text after "|" is never read back.

std::string transcriptLine(const LineEvent& event);

// Writes as it goes: each line reaches the file before the next run crosses, so a crash loses at
// most the line being written.
class TranscriptWriter {
public:
    TranscriptWriter() = default;
    ~TranscriptWriter();
    TranscriptWriter(const TranscriptWriter&) = delete;
    TranscriptWriter& operator=(const TranscriptWriter&) = delete;

    // Creates (or empties) the file and writes the header with the note as a comment. Empty on
    // success; otherwise the reason, with the path (a file whose header cannot be written is not
    // open).
    std::string open(const std::string& path, const std::string& note);
    // False once a write has failed (the disk full, the file gone); later ones are not tried.
    bool write(const LineEvent& event);
    // Why the last open or a write failed, with the path; empty while all went in whole.
    const std::string& error() const { return error_; }
    // The system's error number behind error(); 0 while there is none.
    int systemError() const { return systemError_; }
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    int systemError_ = 0;
};

struct TranscriptContent {
    std::vector<LineEvent> events;
    std::vector<int> lineNumbers; // where each event stands in the text, from 1
    std::string error;            // "line 12: ..." for the first line that is not a transcript line
};

TranscriptContent readTranscript(std::istream& in);

// How a difference names a byte, alike on both ends of a replay: "0x30 '0'" for a printable byte,
// "0x1F" otherwise.
std::string describeByte(char c);

// Where bytes first part from the recorded ones: at counts from 0; each side's byte there is in
// describeByte's words, or "the end of the frame" past its end.
struct ByteDifference {
    std::size_t at = 0;
    std::string expected;
    std::string received;
};
ByteDifference firstDifference(std::string_view expected, std::string_view received);

// "request 3 (P0) differs from the transcript's line 12 at byte 5: expected 0x30 '0', got 0x31
// '1'": how both ends of a replay say that a request is not the recorded one.
std::string differsFromTranscript(std::size_t request, const std::string& code, int line,
                                  std::size_t byte, const std::string& expected,
                                  const std::string& received);

} // namespace dravlin
