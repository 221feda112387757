/*
 * Queues jobs for one register and runs them one at a time on a thread of its own, while callers
 * wait on the job for its answer. A job goes from submit() through the queue to loop(), which has
 * runOne() connect if needed, run it and turn exceptions into answers; takeBack() can pull it out
 * before that. The worker's mutex guards the queue and the status that snapshot() copies, and each
 * job has its own mutex for state and answer. The connection is used by the worker thread alone,
 * without a lock.
 */
#include "RegisterWorker.h"

#include "ComPort.h"
#include "Errors.h"
#include "Journal.h"
#include "PortMap.h"
#include "SettledReceipt.h"
#include "TextField.h"

#include "Cp1250Text.h"

namespace dravlin::serve {

Job::State Job::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

Answer Job::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

// A withdrawn job has left Queued too, so true does not mean that it ran; state() tells which.
bool Job::waitStarted(Clock::time_point until) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, until, [this] { return state_ != State::Queued; });
}

bool Job::waitFinished(Clock::time_point until) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(
        lock, until, [this] { return state_ == State::Finished || state_ == State::Withdrawn; });
}

void Job::begin() {
    std::lock_guard lock(mutex_);
    state_ = State::Running;
    changed_.notify_all();
}

// State and answer change under one lock, so whoever sees the job ended also finds its answer. The
// callback runs with the lock released, so it may call state() or answer(), and before the waiters
// are notified.
void Job::end(State state, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        answer_ = std::move(answer);
    }
    if (onEnd_) {
        onEnd_();
    }
    changed_.notify_all();
}

Answer Job::notStarted(Answer nothing, const std::string& why) const {
    return unsettledSale_.empty() ? nothing : unsettledSale(unsettledSale_, why);
}

// The thread starts in the initializer list and uses the other members at once: thread_ must stay
// the last member declared, so that they are built before it.
RegisterWorker::RegisterWorker(int number, int baud, std::size_t queueLimit)
    : number_(number), baud_(baud), queueLimit_(queueLimit), thread_([this] { loop(); }) {}

// Blocks until the jobs already queued have run too, since loop() returns only on an empty queue.
RegisterWorker::~RegisterWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool RegisterWorker::submit(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard lock(mutex_);
        // The running job has already left the queue: a limit of 3 allows one running and three
        // waiting.
        if (queue_.size() >= queueLimit_ || stopping_) {
            return false;
        }
        queue_.push_back(job);
    }
    wake_.notify_all();
    return true;
}

// Removal under the lock decides the race with loop(): only the side that takes the job out of the
// queue goes on to end it.
bool RegisterWorker::takeBack(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find(queue_.begin(), queue_.end(), job);
        if (found == queue_.end()) {
            return false;
        }
        queue_.erase(found);
    }
    if (job->withdraw_) {
        job->withdraw_();
    }
    Answer busy = failure(503, "busy", 0,
                          "register COM" + std::to_string(number_) +
                              " could not take this request in time; nothing of it was sent");
    busy.retryAfter = 2;
    job->end(Job::State::Withdrawn,
             job->notStarted(busy, "the register could not take it in time"));
    return true;
}

RegisterWorker::Snapshot RegisterWorker::snapshot() const {
    Snapshot snapshot;
    snapshot.number = number_;
    snapshot.device = resolvePortDevice(number_);
    std::lock_guard lock(mutex_);
    snapshot.connected = connected_;
    snapshot.queued = queue_.size();
    snapshot.current = current_;
    snapshot.lastError = lastError_;
    for (const auto& job : queue_) {
        snapshot.waiting.push_back(job->label());
    }
    return snapshot;
}

void RegisterWorker::loop() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            job = queue_.front();
            queue_.pop_front();
            current_ = job->label();
        }
        job->begin();
        Answer answer = runOne(*job);
        {
            // Done before the job ends, so a caller woken by its end no longer finds it as the
            // current one.
            std::lock_guard lock(mutex_);
            current_.clear();
            connected_ = connection_.loggedOn();
        }
        job->end(Job::State::Finished, std::move(answer));
    }
}

Answer RegisterWorker::runOne(Job& job) {
    if (!connection_.loggedOn()) {
        try {
            connection_.connect(PortSettings(number_, baud_, port::kEightDataBits, port::kNoParity,
                                             port::kOneStopBit, port::kNoHandshake, port::kDtrOff));
            std::lock_guard lock(mutex_);
            lastError_.clear();
        } catch (const CommError& error) {
            const std::string text = linkText(error.code, error.detail);
            {
                std::lock_guard lock(mutex_);
                lastError_ = text;
            }
            // The job has left the queue but its work never ran, so its withdrawal runs here;
            // loop() still ends it as Finished, not Withdrawn.
            if (job.withdraw_) {
                job.withdraw_();
            }
            Answer answer = failure(503, "link", error.code, text + "; nothing was sent");
            answer.retryAfter = 5;
            return job.notStarted(answer, "the register cannot be reached: " + text);
        }
    }
    Answer answer;
    try {
        answer = job.run_(*connection_.session());
    } catch (const CommError& error) {
        answer = failure(502, "link", error.code, linkText(error.code, error.detail));
    } catch (const ECRStringError& error) {
        answer = failure(502, "link", error.code, linkText(error.code, {}));
    } catch (const TextFieldError& error) {
        answer = failure(400, "request", 0, cp1250ToUtf8(error.message()));
    } catch (const JournalError& error) {
        answer = failure(500, "journal", 0, error.text);
    }
    // Only a 5xx answer with an error is kept as the last error: a 502 leaves its text, while a
    // refused receipt's 422 clears it.
    if (answer.status >= 500 && answer.body.contains("error")) {
        std::lock_guard lock(mutex_);
        lastError_ = answer.body["error"].value("text", std::string());
    } else {
        std::lock_guard lock(mutex_);
        lastError_.clear();
    }
    connection_.closeIfLost();
    return answer;
}

} // namespace dravlin::serve
