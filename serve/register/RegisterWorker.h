#pragma once

#include "Answer.h"
#include "EcrConnection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dravlin::serve {

using Clock = std::chrono::steady_clock;

// One piece of work for a register, run by its worker; callers wait on it.
class Job {
public:
    enum class State { Queued, Running, Finished, Withdrawn };

    // `run` gets the logged-on session; `withdraw` runs when the job leaves the queue unstarted
    // (its wait ran out, or the register could not be reached), so nothing of it is left behind.
    Job(std::string label, std::function<Answer(EcrSession&)> run,
        std::function<void()> withdraw = {})
        : label_(std::move(label)), run_(std::move(run)), withdraw_(std::move(withdraw)) {}

    const std::string& label() const { return label_; }
    State state() const;
    // The answer once finished or withdrawn.
    Answer answer() const;
    // Waits until the job has left the queue or `until` has come; true when it left.
    bool waitStarted(Clock::time_point until) const;
    bool waitFinished(Clock::time_point until) const;
    // Runs once the job is finished or withdrawn (from the worker's or the waiter's thread).
    void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // The job settles a sale whose bytes may already be on the register: when it cannot start,
    // its answer says the sale is unsettled, never that nothing was sent.
    void setUnsettledSale(std::string saleId) { unsettledSale_ = std::move(saleId); }

private:
    friend class RegisterWorker;
    void begin();
    void end(State state, Answer answer);
    // The answer when the job never ran: `nothing` unless it settles a sale.
    Answer notStarted(Answer nothing, const std::string& why) const;

    std::string label_;
    std::function<Answer(EcrSession&)> run_;
    std::function<void()> withdraw_;
    std::function<void()> onEnd_;
    std::string unsettledSale_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_ = State::Queued;
    Answer answer_;
};

// The one thread that talks to one register: jobs queue and run one at a time, each on the
// register's session, connected (and logged on) at the first job and again after the device
// went away.
class RegisterWorker {
public:
    RegisterWorker(int number, int baud, std::size_t queueLimit);
    ~RegisterWorker();
    RegisterWorker(const RegisterWorker&) = delete;
    RegisterWorker& operator=(const RegisterWorker&) = delete;

    int number() const { return number_; }

    // False, with nothing queued, when the queue is full.
    bool submit(const std::shared_ptr<Job>& job);
    // Takes the job out of the queue when it has not started: true then, and it is withdrawn.
    bool takeBack(const std::shared_ptr<Job>& job);

    struct Snapshot {
        int number = 0;
        std::string device;
        bool connected = false;
        std::size_t queued = 0;
        std::string current; // the job running, empty when idle
        std::string lastError;
        std::vector<std::string> waiting; // the queued jobs' labels, oldest first
    };
    Snapshot snapshot() const;

private:
    void loop();
    Answer runOne(Job& job);

    int number_;
    int baud_;
    std::size_t queueLimit_;
    EcrConnection connection_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::string current_;
    std::string lastError_;
    bool connected_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace dravlin::serve
