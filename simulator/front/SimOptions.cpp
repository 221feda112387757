/*
 * Turns the command line into a filled settings object, and supplies the default logo folder and
 * the help text. One pass over the arguments splits off a value joined with "=", handles the flags
 * and the text options by name, and looks up what is left in a table of numeric options. Each
 * table row says which member receives the number and how large it may be, so one range check and
 * one store serve all of them. The first bad argument ends the pass with a message in the result,
 * next to the settings read up to then. The help text is a literal kept by hand, with the memory
 * layout section appended from its own function.
 */
#include "SimOptions.h"

#include "ArticleDatabase.h"
#include "MemoryAreas.h"
#include "RequestFields.h"

#include <filesystem>
#include <limits>

namespace dravlin::sim {

namespace {

// One numeric option and the place its value goes. A row fills exactly one of the two member
// pointers and leaves the other null; parseOptions tests only the first and then uses the second
// unchecked, so a row with both null would be undefined behaviour.
struct NumberOption {
    const char* name;
    // Set for options stored directly in SimOptions; the value is written through this pointer to
    // whichever object is being filled, so the table itself holds no settings.
    int SimOptions::*field;
    // Set for options stored in the fault plan nested inside the options, which is a different
    // class and so needs a pointer type of its own.
    int FaultPlan::*fault;
    // Largest value accepted, itself included; the lowest is 0 for every row. It must not exceed
    // the range of int, because the number is narrowed to int once it has passed this check.
    long long max;
};

// Kept as long long so the range test is made in the wider type: 2147483648 is refused there,
// where a cast to int made first could have turned it into a negative number.
constexpr long long kIntMax = std::numeric_limits<int>::max();

// A new numeric option needs a row here and a paragraph in helpText, which is not generated from
// this table. The limits appear in both places too: 64 for --tail-bytes and 100 for --fault-rate
// are also written out in the help.
const NumberOption kNumberOptions[] = {
    {"--baud", &SimOptions::baud, nullptr, 4'000'000},
    {"--busy-ms", &SimOptions::busyMs, nullptr, 3'600'000},
    {"--articles", &SimOptions::articles, nullptr,
     static_cast<long long>(ArticleDatabase::kDefaultCapacity)},
    {"--checksum-fault", nullptr, &FaultPlan::checksumEvery, kIntMax},
    {"--drop", nullptr, &FaultPlan::dropEvery, kIntMax},
    {"--noise", nullptr, &FaultPlan::noiseEvery, kIntMax},
    {"--xonxoff", nullptr, &FaultPlan::xonXoffEvery, kIntMax},
    {"--hangup-after", nullptr, &FaultPlan::hangUpAfter, kIntMax},
    {"--lose-request", nullptr, &FaultPlan::loseRequestEvery, kIntMax},
    {"--endless", nullptr, &FaultPlan::endlessEvery, kIntMax},
    {"--bad-echo", nullptr, &FaultPlan::badEchoEvery, kIntMax},
    {"--late-tail", nullptr, &FaultPlan::lateTailEvery, kIntMax},
    {"--cut", nullptr, &FaultPlan::cutEvery, kIntMax},
    {"--one-byte", nullptr, &FaultPlan::oneByteEvery, kIntMax},
    {"--tail-only", nullptr, &FaultPlan::tailOnlyEvery, kIntMax},
    {"--tail-bytes", nullptr, &FaultPlan::tailBytes, 64},
    {"--short-frame", nullptr, &FaultPlan::shortFrameEvery, kIntMax},
    {"--double-bit", nullptr, &FaultPlan::doubleBitEvery, kIntMax},
    {"--power-cycle", nullptr, &FaultPlan::powerCycleEvery, kIntMax},
    {"--fault-rate", nullptr, &FaultPlan::faultRatePercent, 100},
    {"--seed", nullptr, &FaultPlan::seed, kIntMax},
};

} // namespace

// Expects the arguments without the program name, since index 0 is already treated as an option.
// The error text is assigned only on paths that return at once, so a parse that reaches the end
// has set none. An option given twice keeps its last value, because each one simply overwrites its
// member.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    // An alias into the result, not a copy, so whatever is stored through it is already in place
    // when an early return hands the result back.
    SimOptions& options = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because a joined value is cut off it below while the caller's arguments stay
        // untouched.
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only names starting with "--" are split, and at the first "=": "--tail-bytes=65" becomes
        // the name "--tail-bytes" and the value "65", while "--roll=a=b" keeps "a=b" as its value.
        // "-h=1" stays whole and ends up as an unknown option.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
            // The value has to be taken before the name is shortened, since the resize discards
            // everything from the "=" on.
            value = name.substr(equals + 1);
            name.resize(equals);
            // Kept apart from the value itself so that "--roll=" counts as having a value, an
            // empty one, and does not swallow the next argument.
            hasValue = true;
        }
        // Called only by options that need a value, so flags never consume the argument after
        // them. It works on the loop's own variables by reference; on false the error is already
        // set and the caller has only to return.
        auto takeValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            // Written as an addition because the index is unsigned: size() - 1 would wrap to a
            // huge number for an empty list.
            if (i + 1 >= args.size()) {
                parsed.error = name + " needs a value";
                return false;
            }
            // Moving the index here makes the loop's own step pass over the value. With "--baud
            // 9600 --silent", i goes from 0 to 1 here and the loop goes on at 2. The next argument
            // is taken whatever it looks like, which is what lets "--roll -" work, but also makes
            // "--roll --silent" name a file "--silent".
            value = args[++i];
            return true;
        };
        // Parsing goes on after this, so a later bad argument still sets an error, and the result
        // can then carry both the help flag and a message.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--silent") {
            options.faults.silent = true;
            continue;
        }
        // Options with free text have no row in the number table, so they must be caught before
        // the lookup, which would report them as unknown.
        if (name == "--roll" || name == "--link-file" || name == "--logo-dir" ||
            name == "--replay" || name == "--listen") {
            if (!takeValue()) {
                return parsed;
            }
            // Reached with an empty value from "--roll=" or from an empty argument after the name.
            // Both conditional chains that follow end in a catch-all: a text option added to the
            // test above without a branch of its own would be reported as needing a file name and
            // be stored in logoDir.
            if (value.empty()) {
                parsed.error = name + (name == "--logo-dir" ? " needs a folder"
                                       : name == "--listen" ? " needs ADDRESS:PORT"
                                                            : " needs a file name");
                return parsed;
            }
            (name == "--roll"        ? options.roll
             : name == "--link-file" ? options.linkFile
             : name == "--replay"    ? options.replay
             : name == "--listen"    ? options.listen
                                     : options.logoDir) = value;
            continue;
        }
        // Stays null when no row matches, which is how an unknown option is told from a known one;
        // stray words that are no option at all end there too.
        const NumberOption* option = nullptr;
        // The comparison is by content, as the name is a std::string. There is no early exit, so
        // if two rows shared a name the later one would win.
        for (const auto& candidate : kNumberOptions) {
            if (name == candidate.name) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            parsed.error = "unknown option " + name;
            return parsed;
        }
        // Asked for only once the name is known, so a misspelt option as the last argument is
        // reported as unknown and not as lacking a value.
        if (!takeValue()) {
            return parsed;
        }
        // An empty result means the text was not accepted as a number, and it must be tested
        // before the value is read.
        const auto number = parseNumber(value);
        // Both ends are inclusive. For "--tail-bytes=65" the limit is 64, so the parse stops with
        // "--tail-bytes needs a whole number from 0 to 64, not '65'"; 0 and 64 themselves pass.
        if (!number || *number < 0 || *number > option->max) {
            // The limit comes from the same row the test used, so message and check cannot drift
            // apart.
            parsed.error = name + " needs a whole number from 0 to " + std::to_string(option->max) +
                           ", not '" + value + "'";
            return parsed;
        }
        // The null test picks the target object: SimOptions itself, or the fault plan inside it.
        // The casts lose nothing, because the value is known to lie between 0 and a limit that
        // fits an int.
        if (option->field != nullptr) {
            options.*(option->field) = static_cast<int>(*number);
        } else {
            options.faults.*(option->fault) = static_cast<int>(*number);
        }
    }
    return parsed;
}

// Only works out the path; it neither creates the folder nor checks that it exists.
std::string defaultLogoDir() {
    std::error_code error;
    // The overload with an error code is used because the other one throws when the temporary
    // directory is missing or is not a directory, and a default for an optional setting should not
    // end the program.
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        // On an error the returned path is empty, and joining the folder name to it would give a
        // path relative to the current directory.
        temp = "/tmp";
    }
    return (temp / "dravlin-sim-logo").string();
}

// Builds the whole text anew on each call and returns it without printing, so the caller chooses
// the stream.
std::string helpText() {
    // A raw literal: line breaks, quotes and backslashes such as the one in "ESC \" appear exactly
    // as typed, and the text begins right after the opening parenthesis, so there is no blank
    // first line. A closing parenthesis directly followed by a double quote would end the literal
    // early, so wording that needs that pair calls for a custom delimiter. Defaults quoted here,
    // such as 4000 ms or 20 articles, are plain text and have to be changed by hand along with the
    // code.
    std::string text = R"(Usage: dravlin-sim [options]

A virtual Dravlin fiscal cash register on a pseudo-terminal. It prints the device
path and a line DRAVLIN_COM1=<path>, then answers the register protocol on that
device until SIGINT or SIGTERM. Point a program at it with the environment, e.g.
  DRAVLIN_COM1=/dev/pts/3 trelvanda
Its paper roll (receipts, reports, info prints) and the customer display changes
(lines starting "[displej]") are written as text, one line per printed line.

Options:
  --baud N            pace the line both ways at N baud, 10 bits a byte: a request is
                      heard once its bytes have crossed, a reply goes out as fast as
                      the wire takes it (0 = no pacing; default 0)
  --busy-ms N         how long printing a daily, periodic or interim report keeps the
                      register busy, in ms (default 4000); ENQ is answered with 0xC1
                      meanwhile, and the reply frame follows when the printing ends
  --checksum-fault N  every Nth reply frame has wrong checksum digits
  --drop N            the middle byte of every Nth reply frame is lost
  --noise N           a noise byte 0xFF arrives before every Nth reply frame
  --xonxoff N         XOFF and XON appear in the middle of every Nth reply frame
  --bad-echo N        every Nth reply frame echoes a letter the request does not have
                      (a whole frame with good checksum digits)
  --late-tail N       every Nth reply frame comes cut in half; its second half comes
                      only ahead of the next reply, after the tester has moved on
  --endless N         bytes without a frame end come instead of every Nth reply
                      frame, as fast as the tester reads them, until it sends again
  --lose-request N    every Nth request frame never arrives: no reply, and ENQ is
                      still answered 0x41 ready (counts requests, not replies)
  --cut N             every Nth reply frame stops half-way; the rest never comes
  --one-byte N        one byte of any value (drawn from --seed and the reply's number)
                      comes instead of every Nth reply frame
  --tail-only N       only the last bytes of every Nth reply frame arrive: as many as
                      --tail-bytes K says (1..64), or 1 to 4 drawn for each frame
                      when K is 0 (default 0)
  --short-frame N     every Nth reply is a whole frame with good checksum digits
                      whose payload is only the reply's first byte
  --double-bit N      bit 0 of the last two payload bytes of every Nth reply is
                      flipped: the XOR checksum cannot see it
  --power-cycle N     the register loses power just after every Nth reply has gone
                      out and starts again at once, the pseudo-terminal staying
                      open: requests still waiting are lost, an open receipt is
                      cancelled as a register does after a power loss (printed
                      "PONISTEN RACUN" when it starts; its lines never reach the
                      totals), an info print is ended; articles, totals, fiscal
                      memory, settings and the clock are kept
  --fault-rate P      random faults: an exchange goes wrong with a chance of P percent
                      (0..100), by one of the fourteen faults above from
                      --checksum-fault to --power-cycle drawn evenly (one in
                      fourteen loses the request, one restarts the register after
                      its reply, the rest hit the reply); --seed N (default 1)
                      repeats a run exactly
  --silent            the register hears and answers nothing (switched off)
  --hangup-after N    close the pseudo-terminal after N replies and exit; standard
                      output then gets "hung up: N replies, M articles", M being the
                      articles the register held
  --roll FILE|-       where the paper roll and display lines go: '-' is standard
                      output (default), otherwise they are appended to FILE; a
                      terminal shows them in its encoding (on UTF-8 the Serbian
                      letters as such) and a control byte as '.', a file or pipe
                      gets the register's own Windows-1250 bytes
  --link-file PATH    also make PATH a symbolic link to the device (removed at exit)
  --listen ADDR:PORT  also take the line over raw TCP on ADDR:PORT (a numeric address;
                      PORT alone is 127.0.0.1:PORT, port 0 a free one): one connection
                      at a time, the next once the last has closed; a second one at the
                      same time is closed at once. Pacing, faults and the roll stay the
                      same; a hang-up closes the connection. It then prints a line
                      "listening on tcp://ADDR:PORT", and DRAVLIN_COM1= gives that
                      address. Plain text, no password: an address beyond loopback
                      (0.0.0.0) lets anyone on the network in
  --articles N        start with N generated articles programmed (default 20)
  --logo-dir DIR      where a logo confirmed with "#g" is written, as DIR/logo.pbm
                      (default: dravlin-sim-logo in $TMPDIR, or /tmp); see below
  --replay FILE       play the register's side of a line transcript (trelvanda
                      --record FILE): each request that matches the recorded one gets
                      the recorded reply with the recorded timing; the first one that
                      differs is reported here with its position and first differing
                      byte, and every frame from then on is answered with a reply that
                      breaks the echo rules (the tester's sync error). No register runs:
                      the other options but --link-file do not apply
  -h, --help          show this text
Faults count the reply frames 1, 2, 3, ... (--lose-request the request frames);
N = 0 switches a fault off; --fault-rate draws for every frame anew. Answers to
ENQ are never faulted. Exit status: 0 after a signal or a hang-up, 1 when the
pseudo-terminal cannot be set up, 2 for a bad command line.

The logo file:
  Every logo the register takes into use ("#g" accepted) replaces DIR/logo.pbm
  before the reply goes out, and a line "logo: <path>" goes to standard output.
  The file is a binary PBM (P4): 360 pixels wide, as many rows as were confirmed,
  a set bit black, the leftmost pixel in the top bit - the uploaded rows byte for
  byte after a two-line text header. Image viewers, QImage and ImageMagick read
  it. The folder is made when the first logo comes; the file is written whole
  (a temporary file beside it, then renamed), so a reader never sees half a logo.

The line:
  Requests are frames ESC P payload checksum ESC \, the payload being the command
  code and its parameters; a frame ends at its first \ (there is no escaping).
  ENQ alone is answered with one state byte: 0x41 ready, 0xC1 busy printing.
  Requests sent while it is busy are answered afterwards, in order. A request
  frame with wrong checksum digits is answered with status 2. An ESC P inside a
  frame starts no frame of its own: a request whose payload holds ESC P is
  refused as a whole with status 4, whatever its checksum, so no command is
  ever taken from inside another one's text.
  Accepted replies echo the code ("#c" -> "#c", "$c" -> "$C", "%a" -> "%A",
  "*l" -> "*l") followed by the data; refusals are "#Z", the request's first code
  character, LF, the status in decimal, US.

The register's rules (status in brackets):
  Any command: unknown code [255]; a known letter under the wrong prefix, e.g.
    "$z" [254]; fields missing or left over [3].
  While a receipt is open only receipt commands ("*"), reads ("$") and the display
    ("#q") are taken; anything else [57]. An open info print is ended (and its end
    printed) by any command other than "#l", "#e", "#q" or a read.
  Dates: year 0..99 (2000..2099), a real calendar date, hour 0..23, minute 0..59;
    else [32]. A date before the last daily report's [33].
  "$c" year US month US day US hour US minute US: the register clock, ticking with
    the host clock from the offset "#c" set. "#t" 1 forward, 0 back one hour;
    other directions [35].
  Tax rates: the rate numbers 1..9 only ("*l" and "#r" refuse others), printed
    as A, G, D, Dj, E, Z, I, J, K; factory rates A 20.00%, G 10.00%, the others
    0.00%. "$v" nine rates each TAB (hundredths of a percent).
    "#v" date-time then nine rates: a rate below 0 or above 10000 [94]. After
    fiscalization also: sales since the last daily report [8], the same rates as in
    force [93], more than 30 changes [95]. Accepted rates are printed.
  "$h"/"#h" five header lines (LF each) then five double-size flags "0"/"1" (US each);
    "$i"/"#i" seven advertising lines likewise. A flag other than 0/1 [4]; a line
    longer than 40 characters (20 in double size): header [101], advertising [4].
    After fiscalization the header can be changed only with no sales since the last
    daily report [8]. Factory header: "DRAVLIN" (double size), "Virtuelna kasa".
  "#u" fiscal memory id (IBFM): 1..16 letters or digits [4]; after fiscalization [1].
  "#k" date-time, PIB: already fiscal [1]; no IBFM written [85]; PIB not 9
    characters [103]; PIB not digits [4]; empty header [100]; sales since the last
    daily report [8]. Fiscalization is printed. Receipts before it are non-fiscal:
    they count in the non-fiscal totals; after it in the fiscal ones.
  "#z" date-time (the register's clock, read just before): more than 24 hours away
    from the register clock [156]; register clock earlier than the last daily report
    [92]; fiscal memory full after 2000 daily reports [102]. Prints the report,
    stores it in the fiscal memory, zeroes the day's counters and the articles'
    sales.
  "#o" flag (1 fiscal, 0 non-fiscal), first year, month, day, last year, month,
    day: flag not 0/1 [4]; a date invalid or first after last [80]; no daily report
    in the period [84]. "#w" interim report ("Presek stanja"), zeroes nothing.
  "$t" thirteen amounts each TAB, as decimal text with two decimals (1234.56):
    turnover of rates 1..9 since the last daily report, fiscal total, fiscal today,
    non-fiscal total, non-fiscal today.
  "#q" "2" US clears the display; "0"/"1" US text LF sets the upper/lower line
    (20 characters at most [4]); any other line number [4].
  "#l" style US text LF prints an info line (style 0 normal, 1 double width,
    2 centered; other styles or text over 40 characters [4]); the first one starts
    an info print. "#e" ends it (accepted also when none is open).
  Receipts: "*t" register number LF, cashier LF opens one (already open [57]).
    Without an open receipt "*l", "*s", "*u", "*e", "*x" [58].
    "*l" name LF price TAB quantity TAB rate US unit US (price in hundredths,
    quantity in thousandths): name empty, over 32 bytes or with control bytes [112];
    a number field that is no number [4]; quantity 0 or less [61], above 99999.999
    [62]; rate not 1..9 or unit not 0..7 [54]; a programmed article sold with
    another rate or unit than its own [54]; price 0 or less or above 999999.99, or a
    line amount rounding to 0 or above 999999.99, or a receipt above 9999999.99
    [60]; more than 100 lines [56]. Names that are not programmed articles sell at
    the price given (free sale); programmed ones too, at any price.
    Line amount = price x quantity / 1000, rounded half away from zero.
    "*s" name LF price TAB quantity TAB voids that much of earlier lines with the
    same name and price: quantity 0 or less [61]; not that much sold [65].
    "*u" replies the subtotal in hundredths.
    "*e" cash TAB check TAB card TAB: a negative amount [4]; receipt total 0, or
    cash + check + card below the total, or check + card above it (change is
    given only in cash) [59]. Closes and prints the receipt and moves the
    totalizers and the articles' sales counters.
    "*x" cancels the receipt (printed as cancelled); the next sale needs "*t".
  Articles (at most 20000, kept in the order they were programmed):
    "%a" deletes all; "#d" name LF deletes one (unknown [20]). An article sold since
    the last daily report cannot be deleted [30].
    "#r" name LF price TAB rate US unit US: name empty, over 32 bytes or with
    control bytes [112]; name exists [113]; price not 1..99999999 [114]; unit not
    0..7 [115]; rate not 1..9 [116]; memory full [110].
    "$o" name LF mode US: mode 4 with an empty name the first article, with a name
    the one after it; mode 2 with an empty name the last, with a name the one
    before it; mode 1 the named article; other modes [4]; no such article or past
    either end [20]. Reply: name LF price TAB rate US unit US quantity sold TAB
    amount sold TAB (since the last daily report).
  "$y" "1" (logo) or "2" (advertising) US replies the print flag US; "#y" option US
    flag US sets it; other options or flags [4].
  "#n" row US 90 hex digits LF: row not 0..155 [133]; not 90 characters [134];
    not 0-9, A-F [135]. "#g" rows US 45 US 0 US takes rows 0..rows-1 into use as the
    logo: rows not 13..156 [132]; bytes a row not 45 [130]; type not 0 [131]; a row
    of the range not sent since the last "#g" [133]. An accepted "#g" writes the
    logo file (see above). The logo is printed, coarsely in text, above the header
    while the logo flag is on; the advertising lines below receipts while the
    advertising flag is on, double-size lines with a blank after every letter.
  "$q" area US replies the area's size US; areas 0..3, others [4]; a chunk with
    count not 1..128 or an offset outside the area [4].
)";
    // Has to stay the last section, because it continues the "$q" entry that closes the literal
    // with the description of the areas that command reads.
    text += memoryLayoutHelp();
    text += "\n";
    return text;
}

} // namespace dravlin::sim
