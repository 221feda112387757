// The command line of dravlin-sim.
#include "SimOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

using dravlin::sim::parseOptions;
using dravlin::sim::SimOptions;

namespace {

// Stopping on a parse error first keeps the field checks from judging options of a command line
// that was refused.
TEST(SimOptionsTest, DefaultsWithoutArguments) {
    const auto parsed = parseOptions({});
    ASSERT_EQ(parsed.error, "");
    const SimOptions& o = parsed.options;
    EXPECT_EQ(o.baud, 0);
    // Tests that run a daily report through the real program pass a shorter --busy-ms because of
    // this default.
    EXPECT_EQ(o.busyMs, 4000);
    EXPECT_EQ(o.roll, "-");
    EXPECT_EQ(o.linkFile, "");
    // The field stays empty after parsing; the folder path itself comes from defaultLogoDir(),
    // which the last test checks.
    EXPECT_EQ(o.logoDir, "");
    // The process test that reads the first article relies on the emulator starting with this
    // stock.
    EXPECT_EQ(o.articles, 20);
    EXPECT_FALSE(o.faults.silent);
    EXPECT_EQ(o.faults.checksumEvery, 0);
    EXPECT_EQ(o.faults.loseRequestEvery, 0);
    EXPECT_EQ(o.faults.endlessEvery, 0);
    EXPECT_EQ(o.faults.badEchoEvery, 0);
    EXPECT_EQ(o.faults.lateTailEvery, 0);
    EXPECT_FALSE(o.help);
}

TEST(SimOptionsTest, EveryOptionLandsInItsField) {
    // The arguments mix both spellings, "--name value" and "--name=value". The fault counters run
    // from 3 to 17 without a repeat, so a value stored in another counter's field shows up as a
    // mismatch. A new counter should get a number of its own.
    const auto parsed = parseOptions({"--baud",
                                      "9600",
                                      "--busy-ms=250",
                                      "--checksum-fault",
                                      "3",
                                      "--drop",
                                      "4",
                                      "--noise",
                                      "5",
                                      "--xonxoff",
                                      "6",
                                      "--silent",
                                      "--hangup-after",
                                      "7",
                                      "--lose-request",
                                      "8",
                                      "--endless=9",
                                      "--bad-echo",
                                      "10",
                                      "--late-tail",
                                      "11",
                                      "--cut",
                                      "12",
                                      "--one-byte=13",
                                      "--tail-only",
                                      "14",
                                      "--tail-bytes",
                                      "3",
                                      "--short-frame",
                                      "15",
                                      "--double-bit",
                                      "16",
                                      "--power-cycle",
                                      "17",
                                      "--fault-rate",
                                      "1",
                                      "--seed=42",
                                      "--roll",
                                      "roll.txt",
                                      "--link-file",
                                      "/tmp/ecr",
                                      "--logo-dir=logos",
                                      "--articles",
                                      "15000",
                                      "--help"});
    ASSERT_EQ(parsed.error, "");
    const SimOptions& o = parsed.options;
    EXPECT_EQ(o.baud, 9600);
    EXPECT_EQ(o.busyMs, 250);
    EXPECT_EQ(o.faults.checksumEvery, 3);
    EXPECT_EQ(o.faults.dropEvery, 4);
    EXPECT_EQ(o.faults.noiseEvery, 5);
    EXPECT_EQ(o.faults.xonXoffEvery, 6);
    // --silent takes no value. It stands right before --hangup-after, so a parser that took the
    // next argument as its value would lose that option and fail the check below.
    EXPECT_TRUE(o.faults.silent);
    EXPECT_EQ(o.faults.hangUpAfter, 7);
    EXPECT_EQ(o.faults.loseRequestEvery, 8);
    EXPECT_EQ(o.faults.endlessEvery, 9);
    EXPECT_EQ(o.faults.badEchoEvery, 10);
    EXPECT_EQ(o.faults.lateTailEvery, 11);
    EXPECT_EQ(o.faults.cutEvery, 12);
    EXPECT_EQ(o.faults.oneByteEvery, 13);
    EXPECT_EQ(o.faults.tailOnlyEvery, 14);
    // This is a size with its own limit of 64, not an "every Nth reply" count, so it may repeat
    // the 3 used for the checksum fault.
    EXPECT_EQ(o.faults.tailBytes, 3);
    EXPECT_EQ(o.faults.shortFrameEvery, 15);
    EXPECT_EQ(o.faults.doubleBitEvery, 16);
    EXPECT_EQ(o.faults.powerCycleEvery, 17);
    EXPECT_EQ(o.faults.faultRatePercent, 1);
    EXPECT_EQ(o.faults.seed, 42);
    EXPECT_EQ(o.roll, "roll.txt");
    EXPECT_EQ(o.linkFile, "/tmp/ecr");
    EXPECT_EQ(o.logoDir, "logos");
    EXPECT_EQ(o.articles, 15000);
    // Asking for help neither stops the parsing nor discards the rest: the other fields are filled
    // in the same result.
    EXPECT_TRUE(o.help);
}

TEST(SimOptionsTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Messages are compared whole, so the limits they quote are fixed here as well and a changed
    // range needs a changed case. 101, 65 and 20001 each lie one past their maximum. A value left
    // out and a value given but empty are different errors: "--logo-dir" alone needs a value,
    // while "--logo-dir=" needs a folder. The -1 after --drop is taken as its value, so the
    // complaint is about the range and not about an unknown option.
    const Case cases[] = {
        {{"--baud"}, "--baud needs a value"},
        {{"--baud", "fast"}, "--baud needs a whole number from 0 to 4000000, not 'fast'"},
        {{"--drop", "-1"}, "--drop needs a whole number from 0 to 2147483647, not '-1'"},
        {{"--endless"}, "--endless needs a value"},
        {{"--lose-request", "x"},
         "--lose-request needs a whole number from 0 to 2147483647, not 'x'"},
        {{"--fault-rate", "101"}, "--fault-rate needs a whole number from 0 to 100, not '101'"},
        {{"--tail-bytes", "65"}, "--tail-bytes needs a whole number from 0 to 64, not '65'"},
        {{"--articles", "20001"}, "--articles needs a whole number from 0 to 20000, not '20001'"},
        {{"--roll", ""}, "--roll needs a file name"},
        {{"--listen", ""}, "--listen needs ADDRESS:PORT"},
        {{"--listen"}, "--listen needs a value"},
        {{"--logo-dir"}, "--logo-dir needs a value"},
        {{"--logo-dir="}, "--logo-dir needs a folder"},
        {{"--colour"}, "unknown option --colour"},
        {{"9600"}, "unknown option 9600"},
    };
    for (const auto& c : cases) {
        // The first argument labels a failing case, so every case must hold at least one argument.
        EXPECT_EQ(parseOptions(c.args).error, c.error) << c.args[0];
    }
}

// The list is kept by hand and not drawn from the parser, so a new option goes unchecked until it
// is added here. Some entries are not options but phrases the text must contain, such as "hung up:
// " and "logo.pbm". The search is for plain substrings, with case and spaces counting.
TEST(SimOptionsTest, HelpNamesEveryOption) {
    const std::string help = dravlin::sim::helpText();
    for (const char* option :
         {"--baud",         "--busy-ms",    "--checksum-fault", "--drop",
          "--noise",        "--xonxoff",    "--silent",         "--hangup-after",
          "--lose-request", "--endless",    "--bad-echo",       "--late-tail",
          "--cut",          "--one-byte",   "--tail-only",      "--tail-bytes",
          "--short-frame",  "--double-bit", "--power-cycle",    "PONISTEN RACUN",
          "--fault-rate",   "--seed",       "hung up: ",        "--roll",
          "--link-file",    "--articles",   "--logo-dir",       "logo.pbm",
          "DRAVLIN_COM1=",  "--listen"}) {
        // An expectation that does not stop the loop reports all missing entries in one run.
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(SimOptionsTest, TheLogoFolderDefaultsToTheTemporaryFolder) {
    // The temporary folder depends on the environment, so the expected path is built at run time
    // instead of being written out.
    EXPECT_EQ(dravlin::sim::defaultLogoDir(),
              (std::filesystem::temp_directory_path() / "dravlin-sim-logo").string());
}

} // namespace
