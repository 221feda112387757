#pragma once

#include <string>

namespace dravlin {

// Port and protocol failures. The code says what failed (its text lives in linkErrorText); the
// detail says why, where the failure was seen: the device and the system's reason, as in
// "/dev/ttyUSB0: Permission denied". Empty when the code says it all.
struct CommError {
    int code;
    std::string detail = {};
};

// A character was read at or beyond the end of a received text; the code is always 1.
struct ECRStringError {
    int code = 1;
};

enum LinkErrorCode : int {
    kErrorOpeningPort = 1,
    kErrorReadingSettings = 2,
    kErrorApplyingSettings = 3,
    kErrorReadingTimeout = 4,
    kErrorApplyingTimeout = 5,
    kErrorWriting = 8,
    kErrorReadingPort = 9, // the device behind an open port has gone
    kErrorTimeout = 10,
    kErrorSync = 16,
    kErrorChecksum = 17,
    kErrorOpeningFile = 19, // a file the caller named cannot be read or written
    // No session: nothing was opened yet, or the device went away since.
    kErrorNotConnected = 20,
};

constexpr int kLinkErrorCount = 21;
constexpr int kStatusCount = 256;

// Text of a link error code 0..20; "???" outside that range.
const char* linkErrorText(int code);

// Register status message for a code; "???" for unnamed codes and codes outside 0..255.
// Texts are single bytes (code 35 holds 0xB1).
const char* statusText(int code);

} // namespace dravlin
