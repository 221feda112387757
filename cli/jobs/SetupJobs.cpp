/*
 * Reads and writes what is set up on a register once: the header lines, the tax rates, the logo,
 * and a dump of a memory area. The commands check their words, numbers and files in full before
 * they ask for the link, so a refused command changes nothing on the register. Short exchanges are
 * followed by link.check(). The two long ones, memory() and logo(), get a callback from the
 * session as they go, which moves the progress line, looks at the register's last status and
 * raises JobStopped when a stop is asked for.
 */
#include "Amount.h"
#include "Arguments.h"
#include "ClockText.h"
#include "Command.h"
#include "Cp1250Text.h"
#include "EcrProtocol.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "JobStep.h"
#include "LogoPicture.h"
#include "LogoUpload.h"
#include "ProgressLine.h"
#include "RateLetters.h"
#include "StopRequest.h"
#include "WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

namespace dravlin::cli {

namespace {

constexpr const char* kHeaderUsage = "header read | write [--double N,...] [LINE...]";
constexpr const char* kRatesUsage = "rates read | write RATE...";
constexpr const char* kMemoryUsage = "memory program|protected|fiscal|application FILE";
constexpr const char* kLogoUsage = "logo PICTURE";
// 100.00 %, in the rate field's hundredths.
constexpr std::int32_t kMaxRate = 10000;

// Lists all five lines, empty ones included, so that a line's place in the output is its number on
// the register.
int readHeader(CommandContext& context) {
    RegisterLink& link = context.registerLink();
    std::array<std::string, 5> lines;
    std::array<bool, 5> doubleSize{};
    link.session().readHeader(lines, doubleSize);
    link.check();
    Result result;
    std::vector<Result> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = cp1250ToUtf8(lines[i]);
        rows.push_back(Result{}.add("text", text).add("double", doubleSize[i]));
        result.line(std::to_string(i + 1) + (doubleSize[i] ? " [2x] " : "      ") + text);
    }
    result.add("lines", rows);
    context.output().result("header", result);
    return kExitDone;
}

// Every line is written, as the screen writes all five: one left out is written empty.
int writeHeader(CommandContext& context, const std::vector<std::string>& doubles) {
    std::array<std::string, 5> lines;
    // The braces set the flags to false; a line that --double does not name is written in normal
    // size.
    std::array<bool, 5> doubleSize{};
    const std::vector<std::string>& words = context.args();
    // words[0] is "write", so word i is header line i and goes to index i - 1. header() allows six
    // words at most, which keeps the index within the five lines.
    for (std::size_t i = 1; i < words.size(); ++i) {
        lines[i - 1] = registerText(words[i], "line " + std::to_string(i));
    }
    for (const std::string& list : doubles) {
        std::size_t at = 0;
        // The test is <= so that an empty item at the end is seen too: "1," gives "1" and then "",
        // which is refused, and so is an empty list. With "1,3" the last step sets at to 4, past
        // the size of 3, and the loop ends.
        while (at <= list.size()) {
            // Without another comma find() gives npos, and min() turns that into the end of the
            // list, so the last item needs no case of its own.
            const std::size_t comma = std::min(list.find(',', at), list.size());
            const std::string item = list.substr(at, comma - at);
            if (item.size() != 1 || item[0] < '1' || item[0] > '5') {
                throw UsageError{"--double takes line numbers 1 to 5, as 1,3"};
            }
            doubleSize[static_cast<std::size_t>(item[0] - '1')] = true;
            at = comma + 1;
        }
    }
    RegisterLink& link = context.registerLink();
    link.session().writeHeader(lines, doubleSize);
    link.check();
    context.output().result("header", Result{}.add("written", true).line("zaglavlje upisano"));
    return kExitDone;
}

int header(CommandContext& context) {
    const std::vector<std::string> doubles = context.takeOption("--double");
    context.expectWords(1, 6, kHeaderUsage);
    const std::string& what = context.args()[0];
    // "read" with more words or with --double is not quietly accepted; it falls through to the
    // usage error. "write" without lines is allowed and empties the header.
    if (what == "read" && context.args().size() == 1 && doubles.empty()) {
        return readHeader(context);
    }
    if (what == "write") {
        return writeHeader(context, doubles);
    }
    throw UsageError{std::string("usage: dravlin ") + kHeaderUsage};
}

int rates(CommandContext& context) {
    context.expectWords(1, 10, kRatesUsage);
    const std::vector<std::string>& words = context.args();
    // Filled in by either branch at its own time. Asking for the link up here would reach the
    // register before the rates of a write are checked.
    RegisterLink* link = nullptr;
    if (words[0] == "read" && words.size() == 1) {
        link = &context.registerLink();
        std::array<std::int32_t, 9> rates{};
        link->session().readTaxRates(rates);
        link->check();
        Result result;
        std::string line;
        for (std::size_t i = 0; i < rates.size(); ++i) {
            result.add("rate" + std::to_string(i + 1), Hundredths{rates[i]});
            line +=
                (i ? "  " : "") + std::string(kRateLetters[i]) + " " + formatAmount(rates[i], 2);
        }
        context.output().result("rates", result.line(line));
        return kExitDone;
    }
    if (words[0] != "write" || words.size() < 2) {
        throw UsageError{std::string("usage: dravlin ") + kRatesUsage};
    }
    // Read strictly, unlike the screen: on a fiscal register every write is kept in its fiscal
    // memory, so a typo must not become a rate. Rates not given are written 0.
    std::array<std::int32_t, 9> rates{};
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The amounts are in hundredths of a percent: "8.50" becomes 850, and 100 becomes 10000,
        // the highest allowed. With at most ten words the index stays within the nine rates.
        rates[i - 1] = exactAmount(words[i], 2, kMaxRate, "RATE " + std::to_string(i),
                                   "a percentage from 0 to 100 with at most two decimals, as 20 "
                                   "or 8.50");
    }
    link = &context.registerLink();
    EcrSession& ecr = link->session();
    // With the register's own clock, read just before: never the computer's.
    const ClockRecord now = ecr.readClock();
    link->check();
    // The whole set goes out in one call, so changing a single rate means giving the others again
    // as well.
    ecr.writeTaxRates(rates, now);
    link->check();
    Result result;
    // Shows the nine rates as written, the zeros for those not given included, so the output tells
    // what the register was sent.
    for (std::size_t i = 0; i < rates.size(); ++i) {
        result.add("rate" + std::to_string(i + 1), Hundredths{rates[i]});
    }
    context.output().result("rates", result.line("poreske stope upisane"));
    return kExitDone;
}

// The screen's four areas, in its order.
constexpr const char* kAreaNames[] = {"program", "protected", "fiscal", "application"};

int memory(CommandContext& context) {
    context.expectWords(2, 2, kMemoryUsage);
    const std::vector<std::string> words = context.args();
    int area = -1;
    for (int i = 0; i < 4; ++i) {
        // An area can be named or given by its number: "fiscal" and "2" both choose area 2. The
        // index is what readMemoryArea() takes, so the order of kAreaNames must not change.
        if (words[0] == kAreaNames[i] || words[0] == std::to_string(i)) {
            area = i;
        }
    }
    if (area < 0) {
        throw UsageError{std::string("usage: dravlin ") + kMemoryUsage};
    }
    const std::string path = words[1];
    // The dump can take minutes: a target it cannot write is found first.
    if (const std::string problem = checkWholeFileTarget(path); !problem.empty()) {
        throw FileError{problem + "; nothing was read from the register"};
    }
    RegisterLink& link = context.registerLink();
    EcrSession& ecr = link.session();
    std::int32_t size = 0;
    std::vector<std::uint8_t> bytes;
    {
        ProgressLine progress(stderr, 100, "%");
        int percent = 0;
        // The session outlives this job: its hook must not reach back into it afterwards.
        struct HookScope {
            EcrSession& ecr;
            ~HookScope() { ecr.setProgressHook({}); }
        } scope{ecr};
        // The hook runs between two chunks: a stop there leaves no exchange half done.
        ecr.setProgressHook([&](int value) {
            // After the size and after each chunk: a refused chunk would leave zeros that pass
            // for the register's bytes.
            if (const int status = ecr.lastStatus(); status != 0) {
                throw Refusal{status};
            }
            // Only 0 to 100 fits the progress line, and a negative value would turn into a huge
            // one when cast. The status test stands above this return so that it also runs for
            // calls whose value is not a percentage.
            if (value < 0 || value > 100) {
                return;
            }
            percent = value;
            progress.advance(static_cast<std::size_t>(value));
            // At 100 the dump is complete, and throwing away minutes of reading for a stop that
            // came too late would help nobody; the file is then still saved.
            if (stopRequested() && value < 100) {
                throw JobStopped{static_cast<std::size_t>(percent), 100};
            }
        });
        bytes = ecr.readMemoryArea(area, size);
    }
    link.check();
    // Reached only after the dump and link.check() have gone through. A refusal or a stop leaves
    // by an exception before this line, so no partial dump is written.
    if (const std::string problem = saveWholeFile(path, std::string(bytes.begin(), bytes.end()));
        !problem.empty()) {
        throw FileError{problem};
    }
    Result result;
    result.add("area", std::string(kAreaNames[area]))
        .add("bytes", static_cast<std::int64_t>(bytes.size()))
        .add("file", path);
    result.line(std::to_string(bytes.size()) + " bajtova snimljeno u " + path);
    context.output().result("memory", result);
    return kExitDone;
}

// All rows are built before the first goes out; a stopped upload sends no "#g", so the register
// keeps the logo it had.
int logo(CommandContext& context) {
    context.expectWords(1, 1, kLogoUsage);
    const std::string path = context.args()[0];
    // A file that is not there, or not readable, is said so, not taken for a strange picture.
    if (std::ifstream probe(path, std::ios::binary); !probe) {
        throw FileError{path + ": " + std::strerror(errno)};
    }
    const std::optional<LogoRows> logo = logoRowsFromFile(path);
    // Two kinds of failure are kept apart: an empty optional means the file could not be decoded,
    // a refusal that the picture was decoded but has the wrong size.
    if (!logo) {
        throw FileError{path + ": no picture this program can read"};
    }
    if (!logo->ok()) {
        throw UsageError{logo->refusal};
    }
    RegisterLink& link = context.registerLink();
    const std::size_t total = logo->rows.size();
    std::size_t refused = 0;
    {
        ProgressLine progress(stderr, total, "redova");
        // Lives outside the callback, which updates it as rows go out, and holds the number of
        // rows sent so far.
        std::size_t done = 0;
        runJobPart(done, total, [&] {
            sendLogoRows(link.session(), logo->rows, [&](int sent) {
                done = static_cast<std::size_t>(sent);
                // A refused row does not stop the upload, as on the tester's screen; it is named.
                if (const int status = link.session().lastStatus(); status != 0) {
                    // Counted here and given in the result, so a program that does not read the
                    // notes can still see that rows are missing from the logo.
                    ++refused;
                    // Ends the progress line first, so the note about the refused row does not
                    // land in the middle of it.
                    progress.finish();
                    context.output().note("red " + std::to_string(sent) +
                                          " logoa odbijen, status " + std::to_string(status) +
                                          ": " + cp1250ToUtf8(statusText(status)));
                }
                progress.advance(static_cast<std::size_t>(sent));
                // Looked at after a row is done, so no row is cut short. Once the last row is out
                // a stop is ignored: with 100 rows it can take effect after row 99 but not after
                // row 100.
                if (stopRequested() && static_cast<std::size_t>(sent) < total) {
                    throw JobStopped{static_cast<std::size_t>(sent), total};
                }
            });
        });
    }
    link.check();
    context.output().result("logo", Result{}
                                        .add("rows", static_cast<std::int64_t>(total))
                                        .add("refused", static_cast<std::int64_t>(refused))
                                        .line("logo poslat, " + std::to_string(total) + " redova"));
    return kExitDone;
}

} // namespace

// The usage texts are the same constants that the handlers give in their usage errors, so the help
// and the refusals cannot drift apart.
void addSetupCommands(std::vector<CommandSpec>& specs) {
    specs.push_back({"header", kHeaderUsage,
                     "read the fiscal header's five lines, or write them (lines not given are "
                     "written empty; --double marks double-size lines)",
                     "", header});
    specs.push_back({"rates", kRatesUsage,
                     "read the nine tax rates, or write them as percentages (20 or 20.00; rates "
                     "not given are written 0) with the register's own clock",
                     "RATE is 0 to 100 with at most two decimals, \".\" or \",\" before them (20,\n"
                     "8.5, 8,50). Anything else (a sign, a letter, an exponent, a third decimal)\n"
                     "is refused with exit status 2 before the port is opened.",
                     rates});
    specs.push_back({"memory", kMemoryUsage,
                     "dump one memory area of the register to FILE (whole, or not at all)", "",
                     memory});
    specs.push_back({"logo", kLogoUsage,
                     "send a picture 360 pixels wide and 13 to 156 high as the printer's logo "
                     "(only black pixels print)",
                     "", logo});
}

} // namespace dravlin::cli
