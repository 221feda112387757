// The last error is each thread's own: two threads call the library in turns, and after every
// call each still sees the outcome of its own last call, its text where the pointer it was given
// points.
#include "Dravlin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ThreadCall {
    int thread; // 0 or 1
    const char* what;
    std::function<int()> call;
    int result;
    int errorId;
    const char* errorText;
};

// None needs a register; each leaves a last error of its own.
const std::vector<ThreadCall> kCalls = {
    {0, "DravlinDrawer", [] { return DravlinDrawer(); }, DRAVLIN_NOT_SUPPORTED,
     DRAVLIN_ERROR_NOT_SUPPORTED, "Not supported"},
    {1, "DravlinSetCashier", [] { return DravlinSetCashier("Pera", "1"); }, DRAVLIN_DONE,
     DRAVLIN_ERROR_NONE, ""},
    {1, "DravlinSellPLU without a name", [] { return DravlinSellPLU(nullptr, 100, 1000, 1, 0); },
     DRAVLIN_FAILED, DRAVLIN_ERROR_BAD_ARGUMENT, "Invalid argument"},
    {0, "DravlinGetOpStatus", [] { return int{DravlinGetOpStatus()}; }, 0,
     DRAVLIN_ERROR_NOT_CONNECTED, "Not connected"},
    {1, "DravlinSetCashier with ESC", [] { return DravlinSetCashier("Pe\x1Bra", "1"); },
     DRAVLIN_FAILED, DRAVLIN_ERROR_TEXT_REFUSED, "Text holds a byte the register cannot take"},
    {0, "DravlinSetCashier", [] { return DravlinSetCashier("Mika", "2"); }, DRAVLIN_DONE,
     DRAVLIN_ERROR_NONE, ""},
};

// Hands the turn from one thread to the other. A wait is bounded only so that a thread that
// failed early cannot hang the other; it measures nothing.
class Turns {
public:
    bool waitFor(std::size_t turn) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return turn_ == turn; });
    }
    void pass() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++turn_;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t turn_ = 0;
};

// Each call is one turn of its thread, followed by a turn of each thread to look at its own last
// error: the one its own last call left, in the very buffer it was handed then.
void play(int thread, Turns& turns) {
    int expectedId = DRAVLIN_ERROR_NONE;
    std::string expectedText;
    const char* handedOut = DravlinGetLastErrorMsg();
    std::size_t turn = 0;
    for (const ThreadCall& call : kCalls) {
        for (int owner : {call.thread, 0, 1}) {
            const bool calling = turn % 3 == 0;
            if (owner == thread) {
                if (!turns.waitFor(turn)) {
                    ADD_FAILURE() << "thread " << thread << " never got turn " << turn;
                    return;
                }
                if (calling) {
                    EXPECT_EQ(call.call(), call.result) << call.what;
                    expectedId = call.errorId;
                    expectedText = call.errorText;
                    handedOut = DravlinGetLastErrorMsg();
                }
                SCOPED_TRACE("thread " + std::to_string(thread) + " after " + call.what);
                EXPECT_EQ(DravlinGetLastErrorID(), expectedId);
                EXPECT_EQ(DravlinGetLastErrorMsg(), handedOut);
                EXPECT_EQ(std::string(handedOut), expectedText);
                turns.pass();
            }
            ++turn;
        }
    }
}

TEST(DriverLastErrorThreads, EachThreadSeesTheOutcomeOfItsOwnLastCall) {
    Turns turns;
    std::thread other([&turns] { play(1, turns); });
    play(0, turns);
    other.join();
}

} // namespace
