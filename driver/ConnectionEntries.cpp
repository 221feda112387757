// Connecting, the register's readiness, the version, the last error and the raw command.
#include "Dravlin.h"

#include "CopyText.h"
#include "EntryGuard.h"
#include "SettledReceipt.h"
#include "Text.h"

#include <string>
#include <string_view>

using namespace dravlin;
using namespace dravlin::driver;

unsigned char DravlinConnect(int port, int bitRate) {
    return runEntry<unsigned char>(0, [&](DriverState& state) -> unsigned char {
        if (port < 1) {
            throw DriverFailure{DRAVLIN_ERROR_BAD_ARGUMENT};
        }
        state.connect(PortSettings(port, bitRate, port::kEightDataBits, port::kNoParity,
                                   port::kOneStopBit, port::kNoHandshake, port::kDtrOff));
        return 1;
    });
}

int DravlinDisconnect(void) {
    return runEntry(DRAVLIN_FAILED, [](DriverState& state) {
        if (!state.disconnect()) {
            throw DriverFailure{DRAVLIN_ERROR_NOT_CONNECTED};
        }
        return DRAVLIN_DONE;
    });
}

// The register's answer to ENQ is its readiness; a busy one has both top bits set, which a caller
// waiting for bit 6 or 7 would take for ready, so it becomes a byte of our own. An open receipt is
// the register's word, read with a subtotal: one the library believes open may have been closed
// behind it (a raw command, a restart of the register).
unsigned char DravlinGetOpStatus(void) {
    return runEntry<unsigned char>(0, [](DriverState& state) -> unsigned char {
        EcrSession& session = state.session();
        const std::int16_t answer = session.logOn();
        if (answer == 0) {
            throw CommError{kErrorTimeout};
        }
        if (isBusyByte(static_cast<char>(answer))) {
            return DRAVLIN_OPSTATUS_BUSY;
        }
        const auto receipt = SettledReceipt(session).receiptNow();
        if (!receipt) {
            throw CommError{kErrorSync};
        }
        return receipt->open ? DRAVLIN_OPSTATUS_RECEIPT_OPEN : DRAVLIN_OPSTATUS_READY;
    });
}

const char* DravlinDLLVersion(void) {
    return DRAVLIN_VERSION_TEXT;
}

// The calling thread's own: no lock, and no other thread's call can change it.
int DravlinGetLastErrorID(void) {
    return lastError().id();
}

const char* DravlinGetLastErrorMsg(void) {
    return lastError().text();
}

int DravlinGetStatus(void) {
    return withState(0, [](DriverState&) { return static_cast<int>(processLastStatus()); });
}

int DravlinSendCommand(const char* request, char* answer, int answerSize) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments({request, answer});
        if (answerSize < 1) {
            throw DriverFailure{DRAVLIN_ERROR_BAD_ARGUMENT};
        }
        answer[0] = '\0';
        checkRawRequest(request);
        const std::string reply = state.session().sendRaw(request);
        if (reply.empty()) {
            throw CommError{kErrorTimeout};
        }
        if (!copyText(reply, answer, static_cast<std::size_t>(answerSize))) {
            throw DriverFailure{DRAVLIN_ERROR_ANSWER_TOO_LONG};
        }
        return DRAVLIN_DONE;
    });
}
