// What a script learns from dravlin's exit status alone, one row for each kind of ending.
#include "CliProcess.h"

#include "Frame.h"
#include "LineEvent.h"
#include "Transcript.h"

#include <regex>
#include <set>

using namespace clitest;

namespace {

// One ending and how to bring it about. An empty sim means an emulator with the default options,
// which differs from "--no-sim", where the command gets a device that does not exist.
struct ExitCase {
    const char* what;
    std::vector<std::string> sim; // the emulator's options; "--no-sim" for none
    std::vector<std::string> args;
    int exitCode;
    // Handed to runCli as it is. One row sets it, to stop its command after 700 ms; the others
    // keep -1.
    int interruptAfterMs = -1;
};

// The tester's clock transcript with the refusal's status changed from 58 to 57.
std::filesystem::path otherStatusTranscript() {
    const auto path = scratch("exit-play.txt");
    std::string text = fileText(std::string(CLI_TEST_DATA) + "/tester-clock.txt");
    const std::size_t at = text.find("    9372 <");
    // Everything from the reply at 9372 on is cut off and one new line is put there. The frame is
    // built again by wrapFrame from the payload, so the new status does not have to be patched
    // into the hex digits by hand.
    text = text.substr(0, at) +
           dravlin::transcriptLine(
               {9372, dravlin::LineDirection::Received, dravlin::wrapFrame("#Z*\n57\x1F")}) +
           "\n";
    writeFile(path, text);
    return path;
}

TEST(ExitCodeTest, EachKindOfEndingHasItsExitStatus) {
    const auto play = otherStatusTranscript();
    const auto many = scratch("exit-many.txt");
    std::string articles;
    // The list must be long enough for the interrupt to come while it is still being sent. The
    // 2000 names alone make over 16000 bytes, some 17 seconds at 9600 baud with ten bits to a
    // byte, and the interrupt comes after 700 ms.
    for (int i = 1; i <= 2000; ++i) {
        articles += "Izlaz" + std::to_string(i) + ",1.00,1,0\n";
    }
    writeFile(many, articles);
    // The link rows show the sum that the help text gives, 10 plus the engine's code: 11 is code
    // 1, 20 is code 10, 26 is code 16 and 27 is code 17.
    const std::vector<ExitCase> cases = {
        {"done", {}, {"clock"}, 0},
        {"replies differ", {}, {"play", play.string()}, 1},
        {"usage", {}, {"clock", "set", "yesterday"}, 2},
        {"usage, no command", {"--no-sim"}, {}, 2},
        {"refused", {}, {"articles", "erase", "Nema"}, 3},
        {"stopped", {"--baud", "9600"}, {"articles", "load", many.string()}, 4, 700},
        {"file", {}, {"articles", "load", "/nonexistent/articles.txt"}, 5},
        {"link: the port cannot be opened", {"--no-sim"}, {"status"}, 11},
        {"link: timeout", {"--silent"}, {"status"}, 20},
        {"link: sync error", {"--bad-echo", "1"}, {"clock"}, 26},
        {"link: checksum error", {"--checksum-fault", "1"}, {"clock"}, 27},
    };
    for (const ExitCase& row : cases) {
        SCOPED_TRACE(row.what);
        // Declared inside the loop, so each row has its own emulator, or none, and no row inherits
        // a register's state or its injected errors.
        std::optional<simtest::SimProcess> sim;
        std::string device = "/dev/dravlin-no-such-device";
        // The test for an empty list must come first: sim[0] does not exist in the rows that give
        // no options.
        if (row.sim.empty() || row.sim[0] != "--no-sim") {
            sim.emplace(simArgs(row.sim));
            ASSERT_FALSE(sim->device().empty()) << sim->startText();
            device = sim->device();
        }
        std::vector<std::string> args{"--port", device};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun run = runCli(args, row.interruptAfterMs);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out << run.err;
    }
    std::filesystem::remove(play);
    std::filesystem::remove(many);
}

TEST(ExitCodeTest, HelpNamesEveryExitStatus) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* line :
         {"  0      done\n", "  1      play: some reply differed", "  2      the command line",
          "  3      the register refused", "  4      stopped with Ctrl+C",
          "  5      a file could not be", "  11-30  a link error: 10 plus the engine's code"}) {
        // Each text begins with its two spaces of indent, so a number inside a sentence is not
        // taken for an entry of the list.
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    }
    const CliRun play = runCli({"play", "--help"});
    EXPECT_EQ(play.exitCode, 0);
    EXPECT_EQ(play.out.rfind("Usage: dravlin [options] play [--ignore CODE:FIELD]... "
                             "[--allow-fiscalization] TRANSCRIPT\n",
                             0),
              0u)
        << play.out;
}

// The exit statuses --help lists, as "0", "11-30".
std::set<std::string> helpCodes(const std::string& help) {
    std::set<std::string> codes;
    // Two spaces, a number or a range, more spaces, then a small letter. The line "  11-30  a link
    // error" gives "11-30".
    const std::regex code("^  ([0-9]+(-[0-9]+)?) +[a-z]");
    // Reading starts at the heading, so numbers in the options above it do not count. Without the
    // heading, substr would throw out_of_range.
    std::istringstream lines(help.substr(help.find("Exit status:")));
    for (std::string line; std::getline(lines, line);) {
        if (std::smatch found; std::regex_search(line, found, code)) {
            codes.insert(found[1]);
        }
    }
    return codes;
}

// The same from the manual's EXIT STATUS section: "=item B<5>", "=item B<11>-B<30>".
std::set<std::string> manualCodes(const std::string& pod) {
    std::set<std::string> codes;
    const std::size_t from = pod.find("=head1 EXIT STATUS");
    // The search for the next heading starts one character further on, or it would find this one
    // again. If no heading follows, the length is so large that substr takes the rest of the text.
    const std::string section = pod.substr(from, pod.find("=head1", from + 1) - from);
    const std::regex item("=item B<([0-9]+)>(-B<([0-9]+)>)?");
    for (auto at = std::sregex_iterator(section.begin(), section.end(), item);
         at != std::sregex_iterator(); ++at) {
        // The third group takes part in the match when there is a range: "=item B<11>-B<30>"
        // becomes "11-30", and "=item B<5>" stays "5", the same form as helpCodes gives.
        codes.insert((*at)[1].str() + ((*at)[3].matched ? "-" + (*at)[3].str() : ""));
    }
    return codes;
}

TEST(ExitCodeTest, TheManualNamesTheExitStatusesHelpNames) {
    const CliRun help = runCli({"--help"});
    const std::set<std::string> fromHelp = helpCodes(help.out);
    // The set is written out here because a comparison of the two texts alone would also pass if
    // both parsers found nothing.
    EXPECT_EQ(fromHelp, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "11-30"}));
    EXPECT_EQ(manualCodes(fileText(DRAVLIN_MANUAL)), fromHelp);
}

// POD reads S<...> as "no break here", so a text like /dev/ttyS<n-1> must be escaped in it.
TEST(ExitCodeTest, TheManualShowsTheDefaultDeviceAsWritten) {
    // stderr is joined to the output, so the shell's message about a missing program ends up in
    // the text shown with the skip.
    std::FILE* text = popen("pod2text " DRAVLIN_MANUAL " 2>&1", "r");
    ASSERT_NE(text, nullptr);
    std::string rendered;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, text)) > 0;) {
        rendered.append(buffer, n);
    }
    // The output is read to its end before this. A status other than 0, which is also what the
    // shell returns when it cannot find pod2text, skips the test and does not fail it.
    if (pclose(text) != 0) {
        GTEST_SKIP() << "pod2text is not here: " << rendered;
    }
    EXPECT_NE(rendered.find("/dev/ttyS<n-1>"), std::string::npos) << rendered;
}

} // namespace
