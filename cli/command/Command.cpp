/*
 * Builds the command table and gives a command its words and its register. A command takes flags
 * and options out of args_ first; expectWords then checks what is left, so an option not taken is
 * refused there. The link is made at the first registerLink call and kept.
 */
#include "Command.h"

#include "PortMap.h"

#include <algorithm>
#include <cstdlib>

namespace dravlin::cli {

RegisterLink& CommandContext::registerLink() {
    if (!register_) {
        // As the tester does at "Povezi": a hand-edited map may hold lines it cannot use; the
        // others count, and the user is told.
        const std::string variable = "DRAVLIN_COM" + std::to_string(link_.port);
        const char* set = std::getenv(variable.c_str());
        if (link_.device.empty() && (set == nullptr || *set == '\0')) {
            // This copy of the map serves only to report its unusable lines.
            const std::string file = PortMap::defaultFile();
            const PortMap map = PortMap::load(file);
            for (const std::string& problem : map.problems()) {
                output_.note(file + ", " + problem + ": red se ne uzima u obzir");
            }
        }
        // If construction throws, register_ stays empty and a later call tries again. The callback
        // captures this, so the context must not move while the link lives.
        register_ = std::make_unique<RegisterLink>(link_, [this](const std::string& problem) {
            output_.note("dravlin: " + problem + "; the transcript ends here, the job goes on");
        });
    }
    return *register_;
}

std::string CommandContext::transcriptProblem() const {
    return register_ ? register_->transcriptProblem() : std::string();
}

// Removes only the first match; a repeated "--x" stays for expectWords to refuse.
bool CommandContext::takeFlag(const std::string& name) {
    const auto found = std::find(args_.begin(), args_.end(), name);
    if (found == args_.end()) {
        return false;
    }
    args_.erase(found);
    return true;
}

std::vector<std::string> CommandContext::takeOption(const std::string& name) {
    std::vector<std::string> values;
    // Erasing invalidates the iterator, so each search starts afresh: "--n 1 --n 2" gives {"1",
    // "2"}.
    for (auto at = std::find(args_.begin(), args_.end(), name); at != args_.end();
         at = std::find(args_.begin(), args_.end(), name)) {
        if (at + 1 == args_.end()) {
            throw UsageError{name + " needs a value"};
        }
        values.push_back(*(at + 1));
        args_.erase(at, at + 2);
    }
    return values;
}

void CommandContext::expectWords(std::size_t min, std::size_t max, const std::string& usage) const {
    for (const std::string& word : args_) {
        // One dash passes, so "-5" counts as a word; a bare "--" is refused.
        if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            throw UsageError{"unknown option " + word + "; usage: dravlin " + usage};
        }
    }
    if (args_.size() < min || args_.size() > max) {
        throw UsageError{"usage: dravlin " + usage};
    }
}

const std::vector<CommandSpec>& allCommandSpecs() {
    // Filled once and not changed afterwards, so pointers from findCommandSpec stay valid.
    static const std::vector<CommandSpec> specs = [] {
        std::vector<CommandSpec> all;
        addRegisterCommands(all);
        addArticleCommands(all);
        addSetupCommands(all);
        addSendCommand(all);
        addPlayCommand(all);
        addServeCommand(all);
        return all;
    }();
    return specs;
}

const CommandSpec* findCommandSpec(const std::string& name) {
    for (const CommandSpec& spec : allCommandSpecs()) {
        if (name == spec.name) {
            return &spec;
        }
    }
    return nullptr;
}

} // namespace dravlin::cli
