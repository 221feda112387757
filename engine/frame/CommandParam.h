#pragma once

#include <string>
#include <vector>

namespace dravlin {

enum class ParamKind : int {
    UnitTerminated = 1, // closed by US
    LineTerminated = 2, // closed by LF
    TabTerminated = 3,  // closed by TAB
};

struct CommandParam {
    std::string value;
    ParamKind kind = ParamKind::UnitTerminated;
    // What the value is, in the user's words; named where the value is a text from outside.
    std::string field{};
};

using ParamList = std::vector<CommandParam>;

} // namespace dravlin
