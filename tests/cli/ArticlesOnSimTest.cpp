// Backing up and restoring the register's articles, and stopping either with Ctrl+C.
#include "CliProcess.h"

#include <regex>

using namespace clitest;

namespace {

// Lines of a saved list; each article ends in CR LF.
std::size_t articleLines(const std::string& list) {
    // Each search resumes at + 2, just past the CR LF counted, so a last line cut off before its
    // CR LF does not count as an article.
    std::size_t lines = 0;
    for (std::size_t at = list.find("\r\n"); at != std::string::npos;
         at = list.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

// A load file of count articles "Test1".."TestN", prices 1.00 upward.
std::string loadFile(int count) {
    std::string text;
    // The price follows the number, so loadFile(2) gives "Test1,1.00,1,0" and "Test2,2.00,1,0",
    // each ended by a plain LF. The distinct names let a test tell which article was stored last.
    for (int i = 1; i <= count; ++i) {
        text += "Test" + std::to_string(i) + "," + std::to_string(i) + ".00,1,0\n";
    }
    return text;
}

// Takes two articles through load, read, restore to a second emulator and read again; the two
// saved lists must agree byte for byte.
TEST(ArticlesOnSimTest, WhatIsLoadedIsReadBackInTheSavedListFormatAndRestored) {
    simtest::SimProcess sim(simArgs({"--articles", "0"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto load = scratch("load.txt");
    const auto saved = scratch("saved.txt");
    // One price has decimals and the other has none, so both forms are covered.
    writeFile(load, "Hleb,45.50,2,0\nMleko 1l,139,1,4\n");
    const CliRun loaded = runCli({"--port", sim.device(), "articles", "load", load.string()});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "2 artikala poslato, 0 odbijeno\n");
    EXPECT_EQ(loaded.err, ""); // a pipe gets no progress line

    const CliRun read = runCli({"--port", sim.device(), "articles", "read", saved.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "2 artikala snimljeno u " + saved.string() + "\n");
    // The saved list differs from the load file: prices are in hundredths (45.50 becomes 4550, 139
    // becomes 13900), a 0 field follows the price, and lines end in CR LF.
    EXPECT_EQ(fileText(saved), "Hleb,4550,0,2,0\r\nMleko 1l,13900,0,1,4\r\n");

    // The backup restores the same articles on a register that has none.
    simtest::SimProcess other(simArgs({"--articles", "0"}));
    ASSERT_FALSE(other.device().empty()) << other.startText();
    const CliRun back =
        runCli({"--port", other.device(), "--json", "articles", "restore", saved.string()});
    EXPECT_EQ(back.exitCode, 0) << back.out;
    EXPECT_EQ(back.out, "{\"command\":\"articles\",\"sent\":2,\"refused\":0,\"file\":\"" +
                            saved.string() + "\"}\n");
    const auto again = scratch("again.txt");
    EXPECT_EQ(runCli({"--port", other.device(), "articles", "read", again.string()}).exitCode, 0);
    // Comparing with the first backup, not with a literal, shows that a saved list survives the
    // restore unchanged.
    EXPECT_EQ(fileText(again), fileText(saved));
    for (const auto& path : {load, saved, again}) {
        std::filesystem::remove(path);
    }
}

// The walk's first read is refused with "no such article": the list is empty, not an article
// named by the status.
TEST(ArticlesOnSimTest, ARegisterWithoutArticlesGivesAnEmptyList) {
    simtest::SimProcess sim(simArgs({"--articles", "0"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto saved = scratch("empty.txt");
    const CliRun read =
        runCli({"--port", sim.device(), "--json", "articles", "read", saved.string()});
    EXPECT_EQ(read.exitCode, 0) << read.out;
    EXPECT_EQ(read.out,
              "{\"command\":\"articles\",\"articles\":0,\"file\":\"" + saved.string() + "\"}\n");
    // fileText gives "" for a file that cannot be opened too, so only this check tells an empty
    // list from no list at all.
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(fileText(saved), "");
    std::filesystem::remove(saved);
}

// Covers both ways an article can fail: the register refuses it after it was sent, or its line is
// held back and never sent. Either way the exit status is 3.
TEST(ArticlesOnSimTest, ARefusedArticleIsReportedAndTheLoadGoesOn) {
    simtest::SimProcess sim(simArgs({"--articles", "0"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto load = scratch("refused.txt");
    const auto saved = scratch("refused-saved.txt");
    // The bad article, with tax rate 99, stands between two good ones, so finding "Treci" in the
    // register afterwards proves that the load went on past the refusal.
    writeFile(load, "Prvi,1.00,1,0\nLosa stopa,2.00,99,0\nTreci,3.00,2,0\n");
    const CliRun run = runCli({"--port", sim.device(), "articles", "load", load.string()});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "artikal 2 (Losa stopa) odbijen, status 116: Pogresna poreska stopa\n");
    // The sent count includes the refused article: 3 sent and 1 refused leaves the 2 that are read
    // back below.
    EXPECT_EQ(run.out, "3 artikala poslato, 1 odbijeno\n");
    EXPECT_EQ(runCli({"--port", sim.device(), "articles", "read", saved.string()}).exitCode, 0);
    EXPECT_EQ(fileText(saved), "Prvi,100,0,1,0\r\nTreci,300,0,2,0\r\n");

    // A script gets them in the one result, and the file's lines that were never sent.
    simtest::SimProcess fresh(simArgs({"--articles", "0"}));
    ASSERT_FALSE(fresh.device().empty()) << fresh.startText();
    // The third line now carries the control byte 0x1B in its name. It is never sent, so the
    // result counts 2 sent and 1 refused, and the line appears under skippedLines with its line
    // number in the file.
    writeFile(load, "Prvi,1.00,1,0\nLosa stopa,2.00,99,0\nBad\x1BName,1.00,1,0\n");
    const CliRun json =
        runCli({"--port", fresh.device(), "--json", "articles", "load", load.string()});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(json.out, R"({"command":"articles","sent":2,"refused":1,"file":")" + load.string() +
                            R"(","refusedArticles":[{"article":2,"name":"Losa stopa","status":116,)"
                            R"("text":"Pogresna poreska stopa"}],"skippedLines":[{"line":3,)"
                            R"("reason":"naziv artikla sadrzi nedozvoljen znak 0x1B"}]})"
                            "\n");
    std::filesystem::remove(load);
    std::filesystem::remove(saved);
}

// The line is paced, so the load is still going when Ctrl+C comes; whatever count it stopped at,
// the register holds exactly those articles.
TEST(ArticlesOnSimTest, ALoadStoppedByCtrlCLeavesExactlyTheArticlesSent) {
    simtest::SimProcess sim(simArgs({"--articles", "0", "--baud", "9600"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto load = scratch("many.txt");
    const auto saved = scratch("many-saved.txt");
    writeFile(load, loadFile(2000));
    // The 700 is the delay in milliseconds from the program's start to SIGINT. The 2000 articles
    // at 9600 baud must take longer than that, or the load would finish and the exit status would
    // not be 4.
    const CliRun run = runCli({"--port", sim.device(), "articles", "load", load.string()}, 700);
    EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
    std::smatch stop;
    // The match covers the whole of standard error, so a progress line leaking into the pipe would
    // fail it. It is an ASSERT because the count captured here is parsed next.
    ASSERT_TRUE(
        std::regex_match(run.err, stop, std::regex("dravlin: stopped after ([0-9]+) / 2000\n")))
        << run.err;
    const std::size_t sent = std::stoul(stop[1]);
    // A count below 2000 shows that the interrupt came while articles were still to be sent.
    EXPECT_LT(sent, 2000u);
    EXPECT_EQ(run.out, "");

    const CliRun read = runCli({"--port", sim.device(), "articles", "read", saved.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    const std::string list = fileText(saved);
    EXPECT_EQ(articleLines(list), sent);
    // With nothing sent there is no last article to look for, as the names start at "Test1".
    if (sent > 0) {
        // The comma ends the name, so "Test12," is not found in "Test120,".
        EXPECT_NE(list.find("Test" + std::to_string(sent) + ","), std::string::npos);
    }
    // The article after the last one counted must be missing: one that was stored but not counted
    // would make the reported number wrong.
    EXPECT_EQ(list.find("Test" + std::to_string(sent + 1) + ","), std::string::npos);
    std::filesystem::remove(load);
    std::filesystem::remove(saved);
}

// On a terminal the count, the rate and the time left are rewritten in place on one line, which
// is cleared before the result; the stop line stands alone.
TEST(ArticlesOnSimTest, ATerminalSeesTheProgressLine) {
    simtest::SimProcess sim(simArgs({"--articles", "0", "--baud", "9600"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto load = scratch("progress.txt");
    writeFile(load, loadFile(2000));
    // The terminal is what brings out the progress line. The interrupt comes after 1500 ms, and a
    // line with both rate and time left must have been drawn by then.
    const CliRun run =
        runCli({"--port", sim.device(), "articles", "load", load.string()}, 1500, Errors::Terminal);
    EXPECT_EQ(run.exitCode, 4) << run.err;
    // A search, not a full match, because standard error holds every rewrite of the line in turn.
    // Each one starts with a carriage return and ESC [K, which erases to the end of the line.
    EXPECT_TRUE(
        std::regex_search(run.err, std::regex("\r\x1B\\[K[0-9]+ / 2000 artikala  [0-9.]+/s  left "
                                              "[0-9]+:[0-9][0-9]")))
        << run.err;
    // The $ requires the stop line to come last. A plain LF can be expected at its end because
    // runCli puts the pseudo-terminal into raw mode, which turns off the translation to CR LF.
    EXPECT_TRUE(
        std::regex_search(run.err, std::regex("\r\x1B\\[Kdravlin: stopped after [0-9]+ / 2000\n$")))
        << run.err;
    std::filesystem::remove(load);
}

// The emulator is started with 400 articles, so that the read is still walking through them when
// SIGINT comes after 700 ms.
TEST(ArticlesOnSimTest, AReadStoppedByCtrlCWritesNoFile) {
    simtest::SimProcess sim(simArgs({"--articles", "400", "--baud", "9600"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto saved = scratch("stopped.txt");
    // A file there before stays as it was.
    writeFile(saved, "earlier\n");
    const CliRun run = runCli({"--port", sim.device(), "articles", "read", saved.string()}, 700);
    EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
    // Unlike a stopped load, the message has no "/ total": a read does not know beforehand how
    // many articles there are.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("dravlin: stopped after [0-9]+\n")))
        << run.err;
    // The earlier text must survive whole, so a stopped read may neither empty the file nor leave
    // part of a list in it.
    EXPECT_EQ(fileText(saved), "earlier\n");
    std::filesystem::remove(saved);
}

} // namespace

namespace {

// Read back by name: a name stored as mojibake would be refused, status 20.
TEST(ArticlesOnSimTest, AUtf8ArticleFileAndAWindows1250OneAreEachLoadedAndFoundByName) {
    // The same two articles in three encodings, for example C with caron as C4 8C in UTF-8 and C8
    // in Windows-1250. The literals are split before "e" because it is a hex digit and would
    // otherwise be taken into the escape in front of it.
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8", "\xC4\x8Cokolada,120.00,1,0\n\xC5\xA0"
                  "e\xC4\x87"
                  "er,99.50,2,1\n"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF\xC4\x8Cokolada,120.00,1,0\r\n\xC5\xA0"
                                         "e\xC4\x87"
                                         "er,99.50,2,1\r\n"},
        {"Windows-1250", "\xC8okolada,120.00,1,0\r\n\x8A"
                         "e\xE6"
                         "er,99.50,2,1\r\n"},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        // Each encoding gets its own empty emulator, so articles left by an earlier pass cannot
        // make a later one succeed.
        simtest::SimProcess sim(simArgs({"--articles", "0"}));
        ASSERT_FALSE(sim.device().empty()) << sim.startText();
        const auto load = scratch("letters.txt");
        const auto saved = scratch("letters-saved.txt");
        writeFile(load, bytes);
        const CliRun loaded = runCli({"--port", sim.device(), "articles", "load", load.string()});
        EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
        EXPECT_EQ(loaded.out, "2 artikala poslato, 0 odbijeno\n");
        // The saved list stays in the register's own bytes.
        ASSERT_EQ(runCli({"--port", sim.device(), "articles", "read", saved.string()}).exitCode, 0);
        // The expected bytes are the same for all three files: whatever the encoding of the input,
        // the register holds Windows-1250.
        EXPECT_EQ(fileText(saved), "\xC8okolada,12000,0,1,0\r\n\x8A"
                                   "e\xE6"
                                   "er,9950,0,2,1\r\n");
        // The names are given in UTF-8 in every pass, also after the Windows-1250 file, because
        // that is how the command line takes its texts.
        for (const char* name : {"\xC4\x8Cokolada", "\xC5\xA0"
                                                    "e\xC4\x87"
                                                    "er"}) {
            const CliRun erased = runCli({"--port", sim.device(), "articles", "erase", name});
            EXPECT_EQ(erased.exitCode, 0) << name << ": " << erased.err;
        }
        std::filesystem::remove(load);
        std::filesystem::remove(saved);
    }
}

} // namespace
