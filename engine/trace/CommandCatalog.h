#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravlin {

// How a field's digits are read by the register.
enum class FieldFormat {
    Text,    // bytes as they stand
    Number,  // a whole number
    Amount2, // hundredths: "4550" is 45.50
    Amount3, // thousandths: "2000" is 2.000
    HexBytes // pairs of hex digits, one byte each
};

struct FieldLayout {
    const char* name;
    FieldFormat format;
    char terminator; // US, LF or TAB; 0 for a field that runs to the end of the payload
};

// One command code the engine sends: its name and the layouts of its request and its reply, in
// field order. A layout shorter than what came means the rest repeats its last field (the nine
// rates, the thirteen totals); an empty one, nothing is expected.
struct CommandEntry {
    const char* code;
    const char* name;
    std::vector<FieldLayout> request;
    std::vector<FieldLayout> reply;
    // The operation's name where one code serves several, chosen by the request's first field
    // ("$y" 1 reads the logo switch, 2 the advertising one); null when there is one.
    const char* (*nameFor)(const std::vector<std::string>& requestFields) = nullptr;
    // The reply's layout when nameFor chose the other operation and its reply differs ("$q" asked
    // for a chunk instead of the size); empty when the same.
    std::vector<FieldLayout> otherReply = {};
    // The other operation's name, where nameFor chooses between two; null when there is one.
    const char* otherName = nullptr;
};

// The catalogue entry of a code, or null for a code the engine never sends.
const CommandEntry* findCommand(std::string_view code);

// Every code the engine sends, in the order of the register's command families.
const std::vector<CommandEntry>& allCommands();

} // namespace dravlin
