#pragma once

#include "Errors.h"
#include "Prompts.h"

#include <QString>

#include <functional>

// The tester's general error path. Every action that talks to the register runs inside
// runGuarded: a link or reply failure stops the action where it happened (what was sent stays
// sent), the screen stays as it is, and the user reads what went wrong. No exception may leave
// a Qt event handler, so anything else thrown is caught here too.
// Returns true when the action ran to its end.
bool runGuarded(Prompts& prompts, const std::function<void()>& action);

// The message for a failed exchange, in words that tell the engineer where to look.
QString describeFailure(const dravlin::CommError& error);
QString describeFailure(const dravlin::ECRStringError& error);
