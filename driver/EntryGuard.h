#pragma once

#include "DriverState.h"
#include "EcrSession.h"
#include "Errors.h"
#include "LastError.h"
#include "TextField.h"

#include <initializer_list>
#include <mutex>

namespace dravlin::driver {

// Runs body(state) under the library's lock. Nothing thrown leaves: a caller in C could not
// catch it, so any failure, even taking the lock, gives `failed`.
template <typename Result, typename Body> Result withState(Result failed, Body&& body) noexcept {
    try {
        DriverState& state = driverState();
        std::lock_guard<std::mutex> lock(state.mutex());
        return body(state);
    } catch (...) {
        return failed;
    }
}

// One entry: the calling thread's last error is cleared, and whatever the body throws becomes that
// error and the `failed` result. The error is the thread's own, so it is set outside the lock.
template <typename Result, typename Body> Result runEntry(Result failed, Body&& body) noexcept {
    LastError& error = lastError();
    error.clear();
    try {
        try {
            DriverState& state = driverState();
            std::lock_guard<std::mutex> lock(state.mutex());
            return body(state);
        } catch (const CommError& e) {
            error.setLinkError(e.code, e.detail);
        } catch (const ECRStringError&) {
            // An answer too short for its fields: the register and we are out of step.
            error.setLinkError(kErrorSync);
        } catch (const TextFieldError&) {
            error.set(DRAVLIN_ERROR_TEXT_REFUSED);
        } catch (const DriverFailure& e) {
            error.set(e.id);
        }
    } catch (...) {
        // Anything else, taking the lock or the error's own text included.
        error.set(DRAVLIN_ERROR_INTERNAL);
    }
    return failed;
}

// After a command: a reply that was not understood carries no verdict (the last status still
// tells of an earlier exchange), so it fails the entry as a sync error; a refusal by the register
// fails it with its status as the last error.
inline void requireAccepted(const EcrSession& session) {
    if (!session.lastReplyUnderstood()) {
        throw CommError{kErrorSync};
    }
    if (const int status = session.lastStatus(); status != 0) {
        throw DriverFailure{status};
    }
}

inline void requireArguments(std::initializer_list<const void*> pointers) {
    for (const void* pointer : pointers) {
        if (pointer == nullptr) {
            throw DriverFailure{DRAVLIN_ERROR_BAD_ARGUMENT};
        }
    }
}

// A register command whose only result is done or failed; the pointers are checked first, so a
// NULL one sends nothing, connected or not.
template <typename Body>
int runCommand(std::initializer_list<const void*> pointers, Body&& body) noexcept {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments(pointers);
        EcrSession& session = state.session();
        body(session);
        requireAccepted(session);
        return DRAVLIN_DONE;
    });
}

} // namespace dravlin::driver
