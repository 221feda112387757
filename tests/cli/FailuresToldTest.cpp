// What a script and a person learn when a job did not go as asked: a transcript cut short, lines
// left out, a link lost part-way, a target that cannot be written, a field named by mistake, a
// picture that is not there. Each is said once, and the exit status never hides it.
#include "CliProcess.h"
#include "FileSizeLimit.h"

#include <regex>

using namespace clitest;

namespace {

// Lines in the form that "articles load" reads, numbered from 1: for the prefix "Rez", the first
// is "Rez1,1.00,1,0". The number keeps the names apart, so each article can be looked for later.
std::string articleLines(int count, const std::string& prefix) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += prefix + std::to_string(i) + ",1.00,1,0\n";
    }
    return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The next search starts one character after the last find, so overlapping finds count too:
    // "aa" is found twice in "aaa". An empty part must not be passed, since it is found at every
    // position.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Counts line feeds, so a last line without one is not counted.
std::size_t linesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(FailuresToldTest, ATranscriptThatCannotBeCreatedWholeStopsBeforeTheLink) {
    // /dev/full opens and refuses the first bytes; the port is never reached (its exit would be
    // 11 otherwise).
    const CliRun run =
        runCli({"--port", "/dev/dravlin-no-such-device", "--record", "/dev/full", "clock"});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dravlin: /dev/full: No space left on device\n");
}

// The limit on file size hits the transcript in the middle of a load. The job must still be
// finished, without a second attempt, and the loss must show in the exit status and on stderr
// while stdout reports the job as usual.
TEST(FailuresToldTest, ATranscriptCutPartWayIsAFileErrorAndTheJobRunsOnce) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto articles = scratch("cut-articles.txt");
    const auto transcript = scratch("cut-transcript.txt");
    writeFile(articles, articleLines(30, "Rez"));
    // Declared outside the block, because the result is checked after the limit's scope has ended.
    CliRun run;
    {
        // The transcript's writes fail part-way, as on a full disk; the program, started with
        // SIGXFSZ ignored, gets EFBIG instead of being killed.
        const FileSizeLimit limit(2000);
        // Without a working limit the transcript would be written whole and the checks below would
        // mean nothing, so the test stops here.
        ASSERT_TRUE(limit.active());
        run = runCli({"--port", sim.device(), "--record", transcript.string(), "articles", "load",
                      articles.string()});
    }
    EXPECT_EQ(run.exitCode, 5) << run.err;
    // Said when it happened, and again as the command's end.
    EXPECT_NE(run.err.find("dravlin: " + transcript.string() +
                           ": File too large; the transcript ends here, the job goes on\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("dravlin: " + transcript.string() +
                           ": File too large; the transcript is not whole\n"),
              std::string::npos)
        << run.err;
    // The job itself was done, once, and says so.
    EXPECT_EQ(run.out, "30 artikala poslato, 0 odbijeno\n");
    // What had been written before the limit stays in place and is not checked further than its
    // size.
    EXPECT_LE(std::filesystem::file_size(transcript), 2000u);
    // Every article reached the register once.
    const CliRun back = runCli({"--port", sim.device(), "articles", "read", articles.string()});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    const std::string list = fileText(articles);
    for (int i = 1; i <= 30; ++i) {
        // The line feed before and the comma after make the name exact: "Rez1" is not found in
        // "Rez10" or in a longer name that ends with it.
        const std::string name = "\nRez" + std::to_string(i) + ",";
        EXPECT_EQ(occurrences(list, name), 1u) << name;
    }
    std::filesystem::remove(articles);
    std::filesystem::remove(transcript);
}

// A line the program itself cannot read gives 6, even when nothing at all was left to send. If the
// register also refuses an article, 3 is given instead, and the result line shows both counts.
TEST(FailuresToldTest, LinesLeftOutOfALoadHaveTheirOwnExitStatus) {
    struct Case {
        const char* what;
        std::vector<std::string> command;
        std::string file;
        int exitCode;
        std::string result; // the human result line
    };
    // In the last row three lines are given: "x" is left out, two articles are sent, and one of
    // these is refused. The count of sent articles therefore includes the refused one, "2 artikala
    // poslato, 1 odbijeno".
    const std::vector<Case> cases = {
        {"load, one line not understood",
         {"articles", "load"},
         "Hleb,45.50,2,0\nnot an article\nMleko,99.00,1,0\n",
         6,
         "2 artikala poslato, 0 odbijeno\n"},
        {"load, every line not understood",
         {"articles", "load"},
         "a\nb\n",
         6,
         "0 artikala poslato, 0 odbijeno\n"},
        {"load, all lines taken",
         {"articles", "load"},
         "Hleb,45.50,2,0\n",
         0,
         "1 artikala poslato, 0 odbijeno\n"},
        {"restore, one line not understood",
         {"articles", "restore"},
         "Hleb,4550,0,2,0\r\nnot an article\r\n",
         6,
         "1 artikala poslato, 0 odbijeno\n"},
        // The register's verdict weighs more: 3 says some were refused.
        {"load, a line left out and an article refused",
         {"articles", "load"},
         "Hleb,45.50,2,0\nx\nLos,1.00,99,0\n",
         3,
         "2 artikala poslato, 1 odbijeno\n"},
    };
    const auto file = scratch("left-out.txt");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // A new register for each row, so that "Hleb" from one row is not already there in the
        // next.
        simtest::SimProcess sim(simArgs());
        ASSERT_FALSE(sim.device().empty()) << sim.startText();
        writeFile(file, row.file);
        std::vector<std::string> args{"--port", sim.device()};
        args.insert(args.end(), row.command.begin(), row.command.end());
        args.push_back(file.string());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        // The result line is the whole of stdout. The lines left out are not mentioned there, so a
        // script has to look at the exit status.
        EXPECT_EQ(run.out, row.result);
    }
    std::filesystem::remove(file);
}

// The same load is cut short twice, once as a load and once as a replay of its transcript. Both
// must end with a link error that says how many steps were done out of how many.
TEST(FailuresToldTest, ALinkLostPartWaySaysHowFarTheJobGot) {
    const auto articles = scratch("lost-articles.txt");
    const auto transcript = scratch("lost-transcript.txt");
    writeFile(articles, articleLines(40, "Put"));
    {
        // A transcript of a whole load, to play against a register that goes away.
        simtest::SimProcess sim(simArgs());
        ASSERT_FALSE(sim.device().empty()) << sim.startText();
        const CliRun recorded = runCli({"--port", sim.device(), "--record", transcript.string(),
                                        "articles", "load", articles.string()});
        // An ASSERT, because the play job below needs the transcript of a complete load.
        ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    }
    // The two groups take the steps done and the total. The dot does not match a line feed, and
    // regex_match covers the whole text, so stderr must be this one line and nothing more.
    const std::regex howFar("^dravlin: greska veze [0-9]+: .*; uradjeno ([0-9]+) / ([0-9]+)\n$");
    const std::vector<std::pair<const char*, std::vector<std::string>>> jobs = {
        {"load", {"articles", "load", articles.string()}},
        {"play", {"play", transcript.string()}},
    };
    for (const auto& [what, command] : jobs) {
        SCOPED_TRACE(what);
        // Each job gets its own emulator, since this one hangs up part-way and cannot serve the
        // next job.
        simtest::SimProcess sim(simArgs({"--hangup-after", "15"}));
        ASSERT_FALSE(sim.device().empty()) << sim.startText();
        std::vector<std::string> args{"--port", sim.device()};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun run = runCli(args);
        // The range of link errors is checked and not one code, as it is not fixed here which of
        // them the lost line gives.
        EXPECT_GE(run.exitCode, 11);
        EXPECT_LE(run.exitCode, 30);
        std::smatch found;
        ASSERT_TRUE(std::regex_match(run.err, found, howFar)) << run.err;
        // The groups hold at least one digit once the match has succeeded, so stoi has a number to
        // read.
        const int done = std::stoi(found[1]);
        const int total = std::stoi(found[2]);
        EXPECT_GT(done, 0);
        // Strictly less: a job that reported all its steps done would not have been cut short.
        EXPECT_LT(done, total);
        // what is a plain character pointer, so it is made a string to compare the text and not
        // the address. For a load the total is the number of articles, 40; for play it is not
        // fixed here.
        if (std::string(what) == "load") {
            EXPECT_EQ(total, 40);
        }
    }
    std::filesystem::remove(articles);
    std::filesystem::remove(transcript);
}

// The path is tried first because a long read whose result cannot be stored would be time lost on
// the line. Exit status 5 here, and not 11, shows that the port was not tried before the file.
TEST(FailuresToldTest, ATargetThatCannotBeWrittenIsFoundBeforeTheRegisterIsAsked) {
    const auto folder = scratch("a-folder");
    // The folder really exists, so the second row fails because of what the target is and not
    // because it is missing.
    std::filesystem::create_directory(folder);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"articles", "read", "/nonexistent-dravlin/a.txt"},
         "/nonexistent-dravlin/a.txt: No such file or directory"},
        {{"articles", "read", folder.string()}, folder.string() + ": Is a directory"},
        {{"memory", "fiscal", "/nonexistent-dravlin/m.bin"},
         "/nonexistent-dravlin/m.bin: No such file or directory"},
    };
    for (const auto& [command, reason] : cases) {
        SCOPED_TRACE(command.back());
        // No register is there: a walk tried first would end in a link error (11).
        std::vector<std::string> args{"--port", "/dev/dravlin-no-such-device"};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 5);
        // The reason is the system's own text for the error, and the end of the message tells the
        // user that the register was left alone.
        EXPECT_EQ(run.err, "dravlin: " + reason + "; nothing was read from the register\n");
    }
    std::filesystem::remove_all(folder);
}

TEST(FailuresToldTest, AnIgnoredFieldNamedByMistakeIsAUsageError) {
    const std::string transcript = std::string(CLI_TEST_DATA) + "/tester-clock.txt";
    // The first row names a code that no command has; the second names a known command with a
    // field its reply lacks, and the message then lists the fields that would do.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"zz:top", "dravlin: --ignore zz:top: no command has the code zz\n"},
        {"$c:top", "dravlin: --ignore $c:top: the reply to $c has no field top (its fields: "
                   "year, month, day, hour, minute)\n"},
    };
    for (const auto& [ignored, error] : cases) {
        SCOPED_TRACE(ignored);
        // The transcript is a good one and the device does not exist, so status 2 can come from
        // the option alone, before the port is opened.
        const CliRun run = runCli(
            {"--port", "/dev/dravlin-no-such-device", "play", "--ignore", ignored, transcript});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, error);
    }
}

#ifdef DRAVLIN_CLI_PICTURES
TEST(FailuresToldTest, APictureThatIsNotThereOrIsCutIsOneMessage) {
    const auto cut = scratch("cut.png");
    const std::string whole = fileText(std::string(DRAVLIN_RESOURCES) + "/sample-logo.png");
    // Half of the file keeps the start of a real PNG, so the picture is recognizable but its data
    // stops early, which is another way to fail than a missing file.
    writeFile(cut, whole.substr(0, whole.size() / 2));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/nonexistent-dravlin/logo.png",
         "/nonexistent-dravlin/logo.png: No such file or directory"},
        {cut.string(), cut.string() + ": no picture this program can read"},
    };
    for (const auto& [picture, reason] : cases) {
        SCOPED_TRACE(picture);
        const CliRun run = runCli({"--port", "/dev/dravlin-no-such-device", "logo", picture});
        EXPECT_EQ(run.exitCode, 5);
        // The whole of stderr is compared, so a second message, for example a warning from the
        // picture decoder, would fail the test.
        EXPECT_EQ(run.err, "dravlin: " + reason + "\n");
    }
    std::filesystem::remove(cut);
}
#endif

TEST(FailuresToldTest, RegisterValuesReadInTheWorkbenchsLanguage) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const CliRun totals = runCli({"--port", sim.device(), "totals"});
    EXPECT_EQ(totals.exitCode, 0) << totals.err;
    // On a new register every sum is zero, so this fixes the names and the order of the lines more
    // than the amounts.
    EXPECT_EQ(totals.out, "stopa A: 0.00\nstopa G: 0.00\nstopa D: 0.00\nstopa Dj: 0.00\n"
                          "stopa E: 0.00\nstopa Z: 0.00\nstopa I: 0.00\nstopa J: 0.00\n"
                          "stopa K: 0.00\nfiskalno ukupno: 0.00\nfiskalno danas: 0.00\n"
                          "nefiskalno ukupno: 0.00\nnefiskalno danas: 0.00\n");
    // Nine tax rates and four totals make 13 lines.
    EXPECT_EQ(linesOf(totals.out), 13u);
    const CliRun rates = runCli({"--port", sim.device(), "rates", "read"});
    EXPECT_EQ(rates.exitCode, 0) << rates.err;
    // The rates stand on one line with two spaces between them, and the names come in the same
    // order as in the totals.
    EXPECT_EQ(rates.out,
              "A 20.00  G 10.00  D 0.00  Dj 0.00  E 0.00  Z 0.00  I 0.00  J 0.00  K 0.00\n");
}

} // namespace
