// The program's own options, its texts and its plain helpers.
#include "CommandLine.h"
#include "ClockText.h"
#include "Command.h"
#include "Cp1250Text.h"
#include "Output.h"
#include "ProgressLine.h"

#include <gtest/gtest.h>

using namespace dravlin;
using namespace dravlin::cli;

namespace {

// Options are read up to the command; what follows the command is kept as its words, without the
// command itself.
TEST(CommandLineTest, TheOptionsBeforeTheCommandChooseTheLink) {
    const Invocation defaults = parseCommandLine({"clock"});
    EXPECT_EQ(defaults.link.port, 1);
    EXPECT_EQ(defaults.link.device, "");
    EXPECT_EQ(defaults.link.baud, 19200);
    EXPECT_FALSE(defaults.json);

    const Invocation chosen = parseCommandLine(
        {"--port", "COM3", "--baud", "9600", "--json", "--record", "r.txt", "clock", "set", "now"});
    EXPECT_EQ(chosen.link.port, 3);
    EXPECT_EQ(chosen.link.baud, 9600);
    EXPECT_EQ(chosen.link.recordFile, "r.txt");
    EXPECT_TRUE(chosen.json);
    EXPECT_EQ(chosen.command, "clock");
    EXPECT_EQ(chosen.words, (std::vector<std::string>{"set", "now"}));

    // A device path goes into link.device and leaves the port number at its default of 1, so the
    // number alone does not tell which link was chosen.
    const Invocation device = parseCommandLine({"--port", "/dev/ttyUSB0", "status"});
    EXPECT_EQ(device.link.port, 1);
    EXPECT_EQ(device.link.device, "/dev/ttyUSB0");

    // Network addresses use the same field as device paths and are kept unchanged, scheme and port
    // included.
    for (const std::string address : {"tcp://127.0.0.1:4001", "rfc2217://kasa-3:2217"}) {
        const Invocation remote = parseCommandLine({"--port", address, "status"});
        EXPECT_EQ(remote.link.device, address);
    }
}

// Each text is compared whole, so rewording a message in the parser means changing it here too.
TEST(CommandLineTest, AWrongCommandLineSaysWhatIsWrong) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no command given; dravlin --help lists them"},
        {{"fly"}, "unknown command \"fly\"; dravlin --help lists them"},
        {{"--port", "COM0", "status"},
         "--port takes COM1..COM99, a device path or a network address, not \"COM0\""},
        {{"--port", "ttyS0", "status"},
         "--port takes COM1..COM99, a device path or a network address, not \"ttyS0\""},
        {{"--baud", "115200", "status"}, "--baud takes 19200 or 9600, not \"115200\""},
        {{"--record"}, "--record needs a value"},
        {{"--verbose", "status"}, "unknown option --verbose"},
    };
    for (const auto& [args, text] : cases) {
        try {
            parseCommandLine(args);
            // Reached only when the parser accepted the bad line; the expected text then names the
            // case that got through.
            ADD_FAILURE() << text;
        } catch (const UsageError& error) {
            EXPECT_EQ(error.text, text);
        }
    }
}

TEST(CommandLineTest, ClockTextsAreCalendarDatesOfTheRegistersCentury) {
    const std::optional<ClockRecord> clock = parseClock("2026-02-28 23:59");
    ASSERT_TRUE(clock.has_value());
    // The fields run hour, minute, second, day, month, year. The text has no seconds, so they are
    // 0, and 2026 is held as 26.
    EXPECT_EQ(*clock, (ClockRecord{23, 59, 0, 28, 2, 26}));
    EXPECT_EQ(clockText(*clock), "2026-02-28 23:59");
    EXPECT_TRUE(parseClock("2028-02-29 00:00").has_value());
    // Besides impossible dates and times and years outside 2000 to 2099, the list holds mistakes
    // of form only: a one-digit hour, a "T" between date and time, and a trailing blank.
    for (const char* bad : {"2026-02-29 10:00", "2026-13-01 10:00", "2026-12-16 24:00",
                            "2026-12-16 10:60", "1999-12-31 10:00", "2100-01-01 10:00",
                            "2026-12-16 1:00", "2026-12-16T10:00", "2026-12-16 10:00 "}) {
        EXPECT_FALSE(parseClock(bad).has_value()) << bad;
    }
    EXPECT_TRUE(parseDay("2026-12-01").has_value());
    EXPECT_FALSE(parseDay("2026-12-1").has_value());
}

// The arguments are the count done, the total, the seconds passed and the unit. With no time
// passed there is no rate yet, so only the count is shown.
TEST(CommandLineTest, TheProgressLineTellsCountRateAndTimeLeft) {
    EXPECT_EQ(ProgressLine::text(0, 14999, 0, "artikala"), "0 / 14999 artikala");
    // 100 in 4 s is 25.0/s, and the 300 still to come take 12 s at that rate.
    EXPECT_EQ(ProgressLine::text(100, 400, 4, "artikala"), "100 / 400 artikala  25.0/s  left 0:12");
    // 1234 in 30.5 s is about 40.46/s, shown as 40.5; the 13765 left then take about 340 s, which
    // is 5:40. An empty unit leaves no extra blank.
    EXPECT_EQ(ProgressLine::text(1234, 14999, 30.5, ""), "1234 / 14999  40.5/s  left 5:40");
    // A walk whose end is not known beforehand.
    EXPECT_EQ(ProgressLine::text(50, 0, 2, "artikala"), "50 artikala  25.0/s");
    // When the count reaches the total, the time left is dropped and the rate stays.
    EXPECT_EQ(ProgressLine::text(400, 400, 16, ""), "400 / 400  25.0/s");
    // A share of a whole: no "/ 100" and no rate of percent.
    EXPECT_EQ(ProgressLine::text(0, 100, 0, "%"), "0 %");
    // 25 percent in 5 s is 5 a second, so the other 75 take 15 s.
    EXPECT_EQ(ProgressLine::text(25, 100, 5, "%"), "25 %  left 0:15");
    EXPECT_EQ(ProgressLine::text(100, 100, 20, "%"), "100 %");
}

TEST(CommandLineTest, JsonStringsEscapeWhatJsonMust) {
    // The result includes the enclosing quotes, so callers must not add their own.
    EXPECT_EQ(jsonString("Hleb \"beli\"\\1"), R"("Hleb \"beli\"\\1")");
    EXPECT_EQ(jsonString("a\x1F"
                         "b\nc"),
              R"("a\u001Fb\u000Ac")");
    // Letters outside ASCII pass through as UTF-8 without being escaped.
    EXPECT_EQ(jsonString("\xC4\x8C"
                         "evapi"),
              "\"\xC4\x8C"
              "evapi\"");
}

TEST(CommandLineTest, TheRegistersCodePageRoundTripsThroughUtf8) {
    // 0xC8 is C with caron, 0xB1 the plus-minus sign (in a status text), 0x81 unassigned.
    EXPECT_EQ(cp1250ToUtf8("\xC8"
                           "evapi \xB1 \x81"),
              "\xC4\x8C"
              "evapi \xC2\xB1 \xC2\x81");
    EXPECT_EQ(utf8ToCp1250("\xC4\x8C"
                           "evapi"),
              std::optional<std::string>("\xC8"
                                         "evapi"));
    // Text that cannot be converted gives no value at all, never a shortened or substituted one.
    EXPECT_FALSE(utf8ToCp1250("\xD0\x96").has_value()); // Cyrillic Zhe: not in the code page
    EXPECT_FALSE(utf8ToCp1250("\xC4").has_value());     // cut UTF-8
}

TEST(CommandLineTest, EveryCommandHasItsHelp) {
    for (const CommandSpec& spec : allCommandSpecs()) {
        // rfind with position 0 tests only the start of the string: each usage text must begin
        // with its command's name.
        EXPECT_EQ(std::string(spec.usage).rfind(spec.name, 0), 0u) << spec.name;
        EXPECT_NE(std::string(spec.summary), "") << spec.name;
    }
}

} // namespace
