/*
 * Turns a command code and its parameters into a request frame, and takes a reply frame apart to
 * judge whether it answers that command. Going out, buildRequest makes the payload that wrapFrame
 * encloses; coming back, unwrapFrame gives the body that classifyReply compares with the code.
 * Both directions share one checksum, taken over the payload alone. Nothing is kept between calls.
 */
#include "Frame.h"

#include "Errors.h"
#include "Text.h"
#include "TextField.h"

#include <algorithm>

namespace dravlin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

char terminatorOf(ParamKind kind) {
    switch (kind) {
    case ParamKind::UnitTerminated:
        return ctl::US;
    case ParamKind::LineTerminated:
        return ctl::LF;
    case ParamKind::TabTerminated:
        return ctl::TAB;
    }
    // Reached only by a value outside the enum; buildRequest takes 0 as no terminator.
    return 0;
}

char toUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// The digits for "*u" are A0: FF xor 2A is D5, and D5 xor 75 is A0. An empty payload gives FF.
std::string checksum(const std::string& payload) {
    unsigned char b = 0xFF;
    for (char c : payload) {
        b ^= static_cast<unsigned char>(c);
    }
    return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
}

std::string wrapFrame(const std::string& payload) {
    std::string frame;
    frame.reserve(payload.size() + 6);
    frame += ctl::ESC;
    frame += ctl::P;
    frame += payload;
    frame += checksum(payload);
    frame += ctl::ESC;
    frame += ctl::Backslash;
    return frame;
}

std::string unwrapFrame(const std::string& received) {
    const std::size_t length = received.size();
    if (length == 0) {
        return {};
    }
    // Between offsets 2 and length-4, taken in either order and clipped to the text.
    const std::size_t a = std::min<std::size_t>(2, length);
    // For 10 bytes the body is offsets 2 to 5; for 5 bytes b is 1, below a, and unsorted offsets
    // would make the unsigned count wrap.
    const std::size_t b = length >= 4 ? length - 4 : 0;
    const std::size_t from = std::min(a, b);
    const std::size_t to = std::max(a, b);
    std::string body = received.substr(from, to - from);
    if (length < 4) {
        throw ECRStringError{1};
    }
    const std::string expected = checksum(body);
    if (received[length - 4] != expected[0] || received[length - 3] != expected[1]) {
        throw CommError{kErrorChecksum};
    }
    return body;
}

std::string buildRequest(const std::string& code, const ParamList& params) {
    // The code may be a whole recorded request (dravlin play): it is still one frame's.
    checkRawRequest(code);
    checkParams(params);
    std::string request = code;
    for (const auto& param : params) {
        request += param.value;
        if (const char terminator = terminatorOf(param.kind)) {
            request += terminator;
        }
    }
    return request;
}

ReplyKind classifyReply(const std::string& code, const std::string& reply) {
    // Every rule reads the prefix and the echo letter, so a payload of one byte is too short
    // whatever its prefix.
    const char prefix = charAt(reply, 0);
    const char echo = charAt(reply, 1);
    if (prefix != '#' && prefix != '$' && prefix != '*' && prefix != '%') {
        return ReplyKind::Broken;
    }
    // Tested before the echo rules: for a command whose own letter is Z, a # reply would otherwise
    // pass as accepted.
    if (prefix == '#' && echo == 'Z') {
        const char repeated = charAt(reply, 2);
        return (repeated == charAt(code, 0) || repeated == charAt(code, 1)) ? ReplyKind::ErrorReply
                                                                            : ReplyKind::Broken;
    }
    const char letter = charAt(code, 1);
    if ((prefix == '#' || prefix == '*') && echo == letter) {
        return ReplyKind::Accepted;
    }
    // For "*t" the replies #t, *t, *T, $T and %T are accepted, while #T is broken.
    if (prefix != '#' && echo == toUpperAscii(letter)) {
        return ReplyKind::Accepted;
    }
    return ReplyKind::Broken;
}

} // namespace dravlin
