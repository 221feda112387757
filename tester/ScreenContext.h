#pragma once

#include "EcrSession.h"
#include "Errors.h"
#include "Prompts.h"

#include <functional>
#include <utility>

// What a screen is given when it is built. The session itself does not exist yet at that time (the
// main window makes it at "Povezi" and may replace it after a failed attempt), so a screen asks for
// it at the moment it talks to the register.
class ScreenContext {
public:
    using SessionSource = std::function<dravlin::EcrSession*()>;

    ScreenContext(SessionSource source, Prompts& prompts)
        : source_(std::move(source)), prompts_(&prompts) {}

    // Screens that talk to the register are reachable only after log-on; should one be used
    // before, it fails as a port that is not open would, on the general error path.
    dravlin::EcrSession& session() const {
        dravlin::EcrSession* ecr = source_ ? source_() : nullptr;
        if (!ecr) {
            throw dravlin::CommError{dravlin::kErrorOpeningPort};
        }
        return *ecr;
    }
    Prompts& prompts() const { return *prompts_; }

private:
    SessionSource source_;
    Prompts* prompts_;
};
