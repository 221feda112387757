#pragma once

#include "Errors.h"

#include <cstddef>
#include <utility>

namespace dravlin::cli {

// A link error in the middle of a long job, with how far the job got: what was sent stays sent,
// and the user needs to know where to go on from.
struct LinkLostInJob {
    CommError error;
    std::size_t done = 0;
    std::size_t total = 0; // 0 when the total was not known
};

// Runs a part of a long job; done is the count of steps done, read when an error comes, so the
// part may advance it.
// @throws LinkLostInJob for the link errors the part raised
template <class Part> void runJobPart(const std::size_t& done, std::size_t total, Part&& part) {
    try {
        std::forward<Part>(part)();
    } catch (const CommError& error) {
        throw LinkLostInJob{error, done, total};
    } catch (const ECRStringError& error) {
        throw LinkLostInJob{CommError{error.code}, done, total};
    }
}

} // namespace dravlin::cli
