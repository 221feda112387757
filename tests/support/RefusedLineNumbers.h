#pragma once

#include "RefusedLines.h"

#include <vector>

// The numbers of the lines a file reader refused, in its order.
inline std::vector<int> linesOf(const std::vector<dravlin::RefusedLine>& refused) {
    std::vector<int> lines;
    for (const dravlin::RefusedLine& refusal : refused) {
        lines.push_back(refusal.line);
    }
    return lines;
}
