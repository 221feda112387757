/*
 * Maps command numbers to the functions that open their screens, and runs them on request.
 */
#include "ScreenTable.h"

#include <stdexcept>
#include <string>

void ScreenTable::add(int commandId, Opener opener) {
    // Without this check, insert would silently replace the earlier opener.
    if (openers_.contains(commandId)) {
        throw std::logic_error("menu entry " + std::to_string(commandId) + " registered twice");
    }
    openers_.insert(commandId, std::move(opener));
}

bool ScreenTable::open(int commandId) const {
    const auto found = openers_.constFind(commandId);
    if (found == openers_.cend()) {
        // False means only that the number has no opener.
        return false;
    }
    found.value()();
    return true;
}
