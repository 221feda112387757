#pragma once

#include <cstddef>

namespace dravlin::cli {

// Ctrl+C during a long job: the first one asks the job to stop between two register commands, as
// "Prekini" does; a second one ends the program at once, for a register that never answers.
void installStopHandler();
bool stopRequested();

// Thrown between two register commands once a stop was asked for.
struct JobStopped {
    std::size_t done = 0;
    std::size_t total = 0; // 0 when the total was not known
};

} // namespace dravlin::cli
