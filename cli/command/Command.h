#pragma once

#include "Failures.h"
#include "Output.h"
#include "RegisterLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dravlin::cli {

// What a command is given: its words after the command's name, the output, and the register,
// reached only when the command first asks for it (a bad argument is refused before that).
class CommandContext {
public:
    CommandContext(const LinkOptions& link, std::vector<std::string> args, Output& output)
        : link_(link), args_(std::move(args)), output_(output) {}

    const std::vector<std::string>& args() const { return args_; }
    Output& output() { return output_; }
    const LinkOptions& linkOptions() const { return link_; }

    // @throws CommError when the register cannot be reached or does not answer the log-on
    RegisterLink& registerLink();
    // Why the transcript of --record is not whole; empty while it is, or with none.
    std::string transcriptProblem() const;

    // Takes "--name" out of the words; true when it was there.
    bool takeFlag(const std::string& name);
    // Takes every "--name VALUE" out of the words.
    // @throws UsageError when the value is missing
    std::vector<std::string> takeOption(const std::string& name);
    // The words left must be between min and max in number.
    // @throws UsageError naming the command's usage
    void expectWords(std::size_t min, std::size_t max, const std::string& usage) const;

private:
    LinkOptions link_;
    std::vector<std::string> args_;
    Output& output_;
    std::unique_ptr<RegisterLink> register_;
};

struct CommandSpec {
    const char* name;
    const char* usage;   // the words after the name, as --help shows them
    const char* summary; // one line
    const char* details; // the command's own --help, after usage and summary; may be empty
    std::function<int(CommandContext&)> run;
};

// Every command, in the order --help lists them.
const std::vector<CommandSpec>& allCommandSpecs();
const CommandSpec* findCommandSpec(const std::string& name);

// The groups of commands, each in its own file.
void addRegisterCommands(std::vector<CommandSpec>& specs); // status, clock, totals, report
void addArticleCommands(std::vector<CommandSpec>& specs);  // articles read, load, erase
void addSetupCommands(std::vector<CommandSpec>& specs);    // header, rates, memory, logo
void addSendCommand(std::vector<CommandSpec>& specs);
void addPlayCommand(std::vector<CommandSpec>& specs);
void addServeCommand(std::vector<CommandSpec>& specs); // the HTTP service

} // namespace dravlin::cli
