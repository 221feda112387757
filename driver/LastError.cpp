#include "LastError.h"

#include "CopyText.h"
#include "Errors.h"

namespace dravlin::driver {

namespace {

const char* ownErrorText(int id) {
    switch (id) {
    case DRAVLIN_ERROR_NOT_CONNECTED:
        return "Not connected";
    case DRAVLIN_ERROR_NOT_SUPPORTED:
        return "Not supported";
    case DRAVLIN_ERROR_BAD_ARGUMENT:
        return "Invalid argument";
    case DRAVLIN_ERROR_ANSWER_TOO_LONG:
        return "Answer longer than the buffer";
    case DRAVLIN_ERROR_TEXT_REFUSED:
        return "Text holds a byte the register cannot take";
    case DRAVLIN_ERROR_OUTCOME_UNKNOWN:
        return "Outcome unknown: check the printed receipt";
    default:
        return "Internal error";
    }
}

const char* textOf(int id) {
    if (id == DRAVLIN_ERROR_NONE) {
        return "";
    }
    if (id > 0) {
        return statusText(id);
    }
    if (id > -kLinkErrorCount) {
        return linkErrorText(-id);
    }
    return ownErrorText(id);
}

} // namespace

LastError& lastError() {
    // Trivially destructible, so a thread's copy needs nothing run when the thread ends.
    thread_local LastError error;
    return error;
}

void LastError::set(int id) {
    id_ = id;
    copyText(textOf(id), text_, sizeof text_);
}

void LastError::setLinkError(int code, const std::string& detail) {
    // Code 0 would read as success; a failure without a fitting code is the library's own.
    set(code > 0 ? -code : DRAVLIN_ERROR_INTERNAL);
    if (code > 0 && !detail.empty()) {
        copyText(std::string(text_) + ": " + detail, text_, sizeof text_);
    }
}

} // namespace dravlin::driver
