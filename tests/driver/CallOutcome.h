#pragma once

#include "Dravlin.h"

#include <utility>

// The result and the last error, together, for one readable expectation.
inline std::pair<int, int> outcome(int result) {
    return {result, DravlinGetLastErrorID()};
}
