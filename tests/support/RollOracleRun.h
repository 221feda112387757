#pragma once

// A point of sale on the library's C entries against dravlin-sim, with the paper roll as the
// oracle: after every sale, void and payment, what the library reported is set against the lines
// the call printed. Seeded, so that a failing run repeats with its seed. The randomized test and
// the exactly-once soak (bench/) share it; no test framework here.
#include "Dravlin.h"
#include "RollLines.h"
#include "SimProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace simtest {

struct OracleTally {
    int calls = 0;                       // sales, voids and payments checked
    int done = 0;                        // reported done
    int refused = 0;                     // reported refused by the register
    int notMade = 0;                     // reported not made (a link error)
    int unknown = 0;                     // reported -107
    int falseSuccesses = 0;              // reported done, not printed
    int falseFailures = 0;               // reported refused or not made, printed
    int otherCalls = 0;                  // raw commands, reconnects, subtotals, status polls
    std::vector<std::string> violations; // "seed S call N: ..." for each wrong report

    void add(const OracleTally& other) {
        calls += other.calls;
        done += other.done;
        refused += other.refused;
        notMade += other.notMade;
        unknown += other.unknown;
        falseSuccesses += other.falseSuccesses;
        falseFailures += other.falseFailures;
        otherCalls += other.otherCalls;
        violations.insert(violations.end(), other.violations.begin(), other.violations.end());
    }
};

// One run: a fresh emulator with `options`, `calls` calls drawn from `seed`.
class RollOracleRun {
public:
    RollOracleRun(int port, int seed, std::vector<std::string> options, std::filesystem::path roll)
        : port_(port), seed_(seed), options_(std::move(options)), roll_(std::move(roll)),
          random_(static_cast<std::uint32_t>(seed)) {}

    // Runs the calls; false with `error` when the emulator or the connection could not start.
    bool run(int calls, std::string& error) {
        std::filesystem::remove(roll_);
        std::vector<std::string> args = options_;
        args.insert(args.end(), {"--roll", roll_.string(), "--articles", "0"});
        SimProcess sim(args);
        if (sim.device().empty()) {
            error = sim.startText();
            return false;
        }
        const std::string variable = "DRAVLIN_COM" + std::to_string(port_);
        ::setenv(variable.c_str(), sim.device().c_str(), 1);
        if (!connect()) {
            error = std::string("no connection: ") + DravlinGetLastErrorMsg();
            return false;
        }
        for (call_ = 1; call_ <= calls; ++call_) {
            step();
        }
        DravlinDisconnect();
        sim.stop();
        ::unsetenv(variable.c_str());
        std::filesystem::remove(roll_);
        return true;
    }

    const OracleTally& tally() const { return tally_; }

private:
    enum class Said { Done, Refused, NotMade, Unknown };

    static Said said(int result) {
        if (result == DRAVLIN_DONE) {
            return Said::Done;
        }
        const int id = DravlinGetLastErrorID();
        if (id == DRAVLIN_ERROR_OUTCOME_UNKNOWN) {
            return Said::Unknown;
        }
        return id > 0 ? Said::Refused : Said::NotMade;
    }

    bool connect() {
        for (int tries = 0; tries < 5; ++tries) {
            if (DravlinConnect(port_, 19200) != 0) {
                return true;
            }
        }
        return false;
    }

    // The roll lines printed since the last call.
    std::vector<std::string> printed() {
        const std::vector<std::string> lines = readLines(roll_);
        std::vector<std::string> fresh;
        if (lines.size() > seenLines_) {
            fresh.assign(lines.begin() + static_cast<std::ptrdiff_t>(seenLines_), lines.end());
        }
        seenLines_ = lines.size();
        // A receipt paid or cancelled takes its lines along: a void of them is refused.
        if (countStarting(fresh, "UKUPNO") + countStarting(fresh, "PONISTEN RACUN") > 0) {
            sold_.clear();
        }
        return fresh;
    }

    static int countStarting(const std::vector<std::string>& lines, const std::string& start) {
        int count = 0;
        for (const auto& line : lines) {
            count += line.starts_with(start) ? 1 : 0;
        }
        return count;
    }

    // Sets what the call reported against how many times its line was printed (0 or 1 allowed).
    void check(const std::string& what, Said reported, int prints) {
        ++tally_.calls;
        std::string wrong;
        switch (reported) {
        case Said::Done:
            ++tally_.done;
            if (prints != 1) {
                ++tally_.falseSuccesses;
                wrong = "reported done, printed " + std::to_string(prints) + " times";
            }
            break;
        case Said::Refused:
        case Said::NotMade:
            ++(reported == Said::Refused ? tally_.refused : tally_.notMade);
            if (prints != 0) {
                ++tally_.falseFailures;
                wrong = "reported failed (" + std::to_string(DravlinGetLastErrorID()) +
                        "), printed " + std::to_string(prints) + " times";
            }
            break;
        case Said::Unknown:
            ++tally_.unknown;
            if (prints > 1) {
                wrong = "printed " + std::to_string(prints) + " times";
            }
            break;
        }
        if (!wrong.empty()) {
            tally_.violations.push_back("seed " + std::to_string(seed_) + " call " +
                                        std::to_string(call_) + " " + what + ": " + wrong);
        }
    }

    int draw(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    void step() {
        const int pick = draw(100);
        if (pick < 50) {
            sell();
        } else if (pick < 62) {
            voidSome();
        } else if (pick < 78) {
            pay();
        } else if (pick < 86) {
            raw();
        } else if (pick < 90) {
            ++tally_.otherCalls;
            DravlinDisconnect();
            connect();
            printed();
        } else if (pick < 95) {
            ++tally_.otherCalls;
            DravlinGetOpStatus();
            printed();
        } else {
            ++tally_.otherCalls;
            subtotal_ = DravlinSubtotal();
            printed();
        }
    }

    struct Line {
        std::string name;
        int price;
    };

    void sell() {
        const std::string name = "S" + std::to_string(call_);
        // One line in eight of 0.01: a void of a thousandth of it comes to 0.00.
        const int price = draw(8) == 0 ? 1 : 10 + draw(5000);
        const int quantity = price == 1 ? 1000 : 1 + draw(3000);
        const Said reported = said(DravlinSellPLU(name.c_str(), price, quantity, 1 + draw(2), 0));
        const int prints = countStarting(printed(), name + " ");
        check("sale " + name, reported, prints);
        if (prints > 0) {
            sold_.push_back({name, price});
        }
    }

    void voidSome() {
        if (sold_.empty()) {
            return sell();
        }
        const Line line = sold_[static_cast<std::size_t>(draw(static_cast<int>(sold_.size())))];
        const int quantity = line.price == 1 ? 1 : 1 + draw(1000);
        const Said reported = said(DravlinStornoPLU(line.name.c_str(), line.price, quantity));
        check("void " + line.name, reported, countStarting(printed(), "STORNO " + line.name + " "));
    }

    // Cash, cheque and card from the last subtotal read: covered most times, short now and then.
    void pay() {
        const int total = subtotal_ > 0 ? subtotal_ : 1 + draw(20000);
        int card = 0;
        int cheque = 0;
        switch (draw(4)) {
        case 0:
            card = total / 2;
            break;
        case 1:
            cheque = total / 3;
            card = total / 3;
            break;
        default:
            break;
        }
        const int cash = (draw(6) == 0 ? total / 2 : total + draw(1000)) - card - cheque;
        const Said reported = said(DravlinPay(cash, cheque, card));
        check("payment", reported, countStarting(printed(), "UKUPNO"));
        subtotal_ = 0;
    }

    // Receipt commands past the library: a cancel, a read, a sale line of its own.
    void raw() {
        ++tally_.otherCalls;
        char answer[512];
        switch (draw(3)) {
        case 0:
            DravlinSendCommand("*x", answer, sizeof answer);
            break;
        case 1:
            DravlinSendCommand("*u", answer, sizeof answer);
            break;
        default: {
            const std::string request = "*lR" + std::to_string(call_) + "\n" +
                                        std::to_string(10 + draw(900)) +
                                        "\t1000\t1\x1f"
                                        "0\x1f";
            DravlinSendCommand(request.c_str(), answer, sizeof answer);
            break;
        }
        }
        printed();
    }

    int port_;
    int seed_;
    std::vector<std::string> options_;
    std::filesystem::path roll_;
    std::mt19937 random_;
    int call_ = 0;
    std::size_t seenLines_ = 0;
    int subtotal_ = 0;
    std::vector<Line> sold_;
    OracleTally tally_;
};

} // namespace simtest
