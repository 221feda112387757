/*
 * Turns a register's clock and the outcome of its last command into what the HTTP answers need; a
 * job calls checkReply() first and refused() second.
 */
#include "RegisterJobs.h"

#include "Errors.h"

#include <cstdio>

namespace dravlin::serve {

using nlohmann::json;

std::string clockText(const ClockRecord& clock) {
    char text[32];
    // The record's year counts from 2000: 26 gives "2026". The usual text takes 19 characters,
    // well within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + clock.year,
                  clock.month, clock.day, clock.hour, clock.minute, clock.second);
    return text;
}

json clockJson(const ClockRecord& clock) {
    return {{"clock", clockText(clock)}, {"year", 2000 + clock.year}, {"month", clock.month},
            {"day", clock.day},          {"hour", clock.hour},        {"minute", clock.minute},
            {"second", clock.second}};
}

void checkReply(EcrSession& session) {
    if (!session.lastReplyUnderstood()) {
        throw CommError{kErrorSync};
    }
}

std::optional<Answer> refused(const EcrSession& session) {
    // Status 0 means the register accepted the command.
    if (const int status = session.lastStatus(); status != 0) {
        return failure(422, "refused", status, refusalText(status));
    }
    return std::nullopt;
}

} // namespace dravlin::serve
