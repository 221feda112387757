#pragma once

#include "Dravlin.h"

#include <string>

namespace dravlin::driver {

// Thrown inside the library to end an entry with this last-error identifier.
struct DriverFailure {
    int id;
};

// The outcome of a thread's last entry, as DravlinGetLastErrorID and DravlinGetLastErrorMsg give
// it. The identifier decides how the text starts, so the two can never disagree; a link error adds
// where it was seen and why ("Error opening port: /dev/ttyUSB0: port se vec koristi ...").
class LastError {
public:
    void clear() { set(DRAVLIN_ERROR_NONE); }
    void set(int id);
    // A link error code of the engine, negated so that it cannot be taken for a register status,
    // with the engine's detail after the code's text.
    void setLinkError(int code, const std::string& detail = {});

    int id() const { return id_; }
    const char* text() const { return text_; }

private:
    int id_ = DRAVLIN_ERROR_NONE;
    char text_[DRAVLIN_ERROR_TEXT_SIZE] = {};
};

// The calling thread's own, as the system's last error is: one thread's failure never shows as
// another's, and the text another thread's call writes is never the one a caller is reading.
LastError& lastError();

} // namespace dravlin::driver
