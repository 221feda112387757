/*
 * Turns the byte runs of a serial line into text lines and back, and words the first difference
 * between two runs. Each event goes through transcriptLine to the file, flushed line by line;
 * readTranscript takes the same form apart with parseLine and stops at the first line it cannot
 * read. The writer's state is its file handle and its error: open resets both, and write does
 * nothing unless the file is open and the error empty. firstDifference uses describeByte for both
 * sides, so a mismatch reads alike whichever end reports it.
 */
#include "Transcript.h"

#include "Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dravlin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Reads "1234 > 1B 50 ..." into event; the reason when the line is none.
std::string parseLine(const std::string& line, LineEvent& event) {
    std::size_t at = line.find_first_not_of(' ');
    std::int64_t ms = 0;
    std::size_t digits = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at, ++digits) {
        // Tested before multiplying, so ms stays below about ten times this bound and cannot
        // overflow 64 bits.
        if (ms > 1'000'000'000'000) {
            return "the time is too large";
        }
        ms = ms * 10 + (line[at] - '0');
    }
    if (digits == 0) {
        return "expected the time in milliseconds";
    }
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos || (line[at] != '>' && line[at] != '<')) {
        return "expected '>' or '<' after the time";
    }
    // From here on event is changed even if the bytes turn out bad; readTranscript drops it in
    // that case.
    event.ms = ms;
    event.direction = line[at] == '>' ? LineDirection::Sent : LineDirection::Received;
    event.bytes.clear();
    for (++at; at < line.size();) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        if (line[at] == '|') {
            break;
        }
        const int high = hexDigitValue(line[at]);
        const int low = at + 1 < line.size() ? hexDigitValue(line[at + 1]) : -1;
        // A pair must stand alone: "1B50" is refused at its first digit because a third character
        // follows that is no space. A pair that ends the line passes.
        if (high < 0 || low < 0 || (at + 2 < line.size() && line[at + 2] != ' ')) {
            return "expected two hex digits at column " + std::to_string(at + 1);
        }
        // "1B" gives 1 and 11, and 1 << 4 | 11 is 27, the byte 0x1B.
        event.bytes += static_cast<char>(high << 4 | low);
        at += 2;
    }
    if (event.bytes.empty()) {
        return "no bytes";
    }
    return {};
}

} // namespace

std::string transcriptLine(const LineEvent& event) {
    std::string line = std::to_string(event.ms);
    // Pads short times to eight columns, so 1234 gets four spaces in front; a longer time is kept
    // whole and shifts its line.
    if (line.size() < 8) {
        line.insert(0, 8 - line.size(), ' ');
    }
    line += event.direction == LineDirection::Sent ? " >" : " <";
    std::string text;
    for (const char c : event.bytes) {
        // Made unsigned first, since a negative char would index before the start of the digit
        // table.
        const auto byte = static_cast<unsigned char>(c);
        line += ' ';
        line += kHexDigits[byte >> 4];
        line += kHexDigits[byte & 0x0F];
        text += (byte >= 0x20 && byte < 0x7F) ? c : '.';
    }
    line += "  |" + text + "|";
    return line;
}

TranscriptWriter::~TranscriptWriter() {
    close();
}

std::string TranscriptWriter::open(const std::string& path, const std::string& note) {
    close();
    path_ = path;
    error_.clear();
    systemError_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        // Saved before the message is built, as the calls that build it may change errno.
        systemError_ = errno;
        error_ = path + ": " + std::strerror(systemError_);
        return error_;
    }
    const std::string header =
        "# Dravlin line transcript, version 1\n"
        "# milliseconds, '>' sent to the register or '<' received from it, the bytes in hex,\n"
        "# and after '|' the same bytes as text\n# " +
        note + "\n";
    // A full disk or /dev/full takes the open and refuses the first bytes that reach it.
    if (std::fputs(header.c_str(), file_) < 0 || std::fflush(file_) != 0) {
        systemError_ = errno;
        error_ = path + ": " + std::strerror(systemError_);
        // Clears only the handle; error_ and systemError_ stay for the caller to ask.
        close();
        return error_;
    }
    return {};
}

bool TranscriptWriter::write(const LineEvent& event) {
    // After a failed write the file stays open but error_ blocks further lines until the next open
    // clears it.
    if (file_ == nullptr || !error_.empty()) {
        return false;
    }
    const std::string line = transcriptLine(event) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        systemError_ = errno;
        error_ = path_ + ": " + std::strerror(systemError_);
        return false;
    }
    return true;
}

void TranscriptWriter::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

TranscriptContent readTranscript(std::istream& in) {
    TranscriptContent content;
    std::string line;
    // Counts skipped lines too, so the numbers match those an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // Accepts files with CRLF line ends; a line holding only the CR then counts as blank.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(' ') == std::string::npos ||
            line[line.find_first_not_of(' ')] == '#') {
            continue;
        }
        LineEvent event;
        if (const std::string reason = parseLine(line, event); !reason.empty()) {
            // Events read before the bad line stay in the result, so callers must look at error
            // and not only at events.
            content.error = "line " + std::to_string(number) + ": " + reason;
            return content;
        }
        content.events.push_back(std::move(event));
        content.lineNumbers.push_back(number);
    }
    return content;
}

std::string describeByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    char text[16];
    if (byte >= 0x20 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "0x%02X '%c'", byte, c);
    } else {
        std::snprintf(text, sizeof text, "0x%02X", byte);
    }
    return text;
}

ByteDifference firstDifference(std::string_view expected, std::string_view received) {
    ByteDifference found;
    // For "abc" and "abd" this stops at 2. If one run is a prefix of the other, it stops at the
    // shorter length, and the shorter side is described as the end of the frame; equal runs give
    // that for both.
    while (found.at < expected.size() && found.at < received.size() &&
           expected[found.at] == received[found.at]) {
        ++found.at;
    }
    const auto at = [&](std::string_view bytes) {
        return found.at < bytes.size() ? describeByte(bytes[found.at]) : "the end of the frame";
    };
    found.expected = at(expected);
    found.received = at(received);
    return found;
}

std::string differsFromTranscript(std::size_t request, const std::string& code, int line,
                                  std::size_t byte, const std::string& expected,
                                  const std::string& received) {
    return "request " + std::to_string(request) + " (" + code +
           ") differs from the transcript's line " + std::to_string(line) + " at byte " +
           std::to_string(byte) + ": expected " + expected + ", got " + received;
}

} // namespace dravlin
