/*
 * Carries out the requests that the routes pass on: it queues work for the register's worker,
 * waits a limited time and builds the Answer. A sale goes from parsed plan to canonical text, to a
 * claim in the journal, to a job in the queue, and the journal's record decides whether a repeated
 * id is run, resumed or replayed. active_ maps sale ids to jobs in progress and is guarded by
 * salesMutex_; jobs_ holds report jobs under jobsMutex_. recover() must run before requests are
 * taken, so that sales left from an earlier run are picked up first.
 */
#include "Service.h"

#include "Amount.h"
#include "Cp1250Text.h"
#include "Errors.h"
#include "HttpServer.h"
#include "ReceiptRun.h"
#include "RegisterJobs.h"
#include "SettledReceipt.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace dravlin::serve {

namespace {

using nlohmann::json;

// A job that has started is let finish: a receipt is never left half-made because its caller
// stopped waiting. Past this the caller gets 202 and the sale's or job's resource to ask.
constexpr auto kFinishWait = std::chrono::seconds(120);

// There is no default case, so a compiler can warn when a state is added. The names are part of
// the published API.
const char* stateName(Job::State state) {
    switch (state) {
    case Job::State::Queued:
        return "queued";
    case Job::State::Running:
        return "running";
    case Job::State::Finished:
        return "finished";
    case Job::State::Withdrawn:
        break;
    }
    return "withdrawn";
}

// Gives a finished sale's recorded answer again without touching the register.
Answer replayed(const SaleRecord& record) {
    Answer answer;
    // Parsed with exceptions off: broken text gives a discarded value, which is turned into a 500
    // below.
    answer.body = json::parse(record.answer, nullptr, false);
    if (answer.body.is_discarded() || !answer.body.is_object()) {
        return failure(500, "journal", 0, "the journal's answer for this sale cannot be read");
    }
    const std::string outcome = answer.body.value("outcome", std::string());
    // The status is worked out again from the outcome: done gives 200, refused 422, and anything
    // else, such as not_done or unknown, 502.
    answer.status = outcome == sale::kDone ? 200 : outcome == sale::kRefused ? 422 : 502;
    answer.body["replayed"] = true;
    return answer;
}

} // namespace

// Runs over the longer of the two lengths with no early exit, so the place of the first difference
// does not shorten the loop.
bool sameSecret(const std::string& given, const std::string& expected) {
    // The shorter text is padded with zeros below, so "ab" and "ab" followed by a zero byte would
    // look equal without this length check.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    const std::size_t length = std::max(given.size(), expected.size());
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        const unsigned char b = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

// One pass over the input, so the ampersands it adds are not escaped again. Both quote signs are
// covered, which lets the result stand inside an attribute value as well.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// journal_ is opened from options_, not from the moved parameter, so options_ has to be declared
// before it in the class.
Service::Service(ServeOptions options, std::string token)
    : options_(std::move(options)), token_(std::move(token)),
      journal_(options_.journalFile.empty() ? Journal::defaultFile() : options_.journalFile),
      server_(std::make_unique<HttpServer>()) {
    // After this there is at least one register, since configuredRegisters() falls back to COM1.
    if (options_.registers.empty()) {
        options_.registers = configuredRegisters();
    }
    for (const int number : options_.registers) {
        workers_.emplace(number,
                         std::make_unique<RegisterWorker>(
                             number, options_.baud, static_cast<std::size_t>(options_.queueLimit)));
    }
    routes();
}

// The jobs' end callbacks also lock salesMutex_ and change active_, so the workers have to go
// while those members still exist.
Service::~Service() {
    // The workers finish the job they run (a receipt to its end) before the journal closes.
    workers_.clear();
}

// The pointer stays owned by workers_; null means the register is not served here, which callers
// answer with 404.
RegisterWorker* Service::worker(int number) {
    const auto found = workers_.find(number);
    return found == workers_.end() ? nullptr : found->second.get();
}

// Waits in two stages: for the start, at most queueWaitSeconds, then for the end, at most
// kFinishWait. With the default of 10 seconds a job that starts after 3 is waited for until about
// 123.
Answer Service::await(RegisterWorker& worker, const std::shared_ptr<Job>& job) {
    const auto started = Clock::now() + std::chrono::seconds(options_.queueWaitSeconds);
    // takeBack() fails when the job started just after the wait ran out; it is then treated as
    // started and waited for below. Only a job really taken back is answered here.
    if (!job->waitStarted(started) && worker.takeBack(job)) {
        return job->answer();
    }
    // On a timeout the job goes on by itself, and just this caller stops waiting.
    if (!job->waitFinished(Clock::now() + kFinishWait)) {
        Answer answer;
        answer.status = 202;
        answer.body = {{"state", "running"},
                       {"text", "still running on the register; ask again for its outcome"}};
        return answer;
    }
    return job->answer();
}

// Runs one piece of work in the register's queue and returns its answer, or 202 if it takes too
// long. The function may outlive this call, so it must not hold references to the caller's locals.
Answer Service::runNow(int number, const std::string& label,
                       std::function<Answer(EcrSession&)> run) {
    RegisterWorker* target = worker(number);
    if (target == nullptr) {
        return failure(404, "request", 0, "no register COM" + std::to_string(number) + " here");
    }
    auto job = std::make_shared<Job>(label, std::move(run));
    if (!target->submit(job)) {
        Answer answer = failure(503, "busy", 0, "the register's queue is full");
        answer.retryAfter = 2;
        return answer;
    }
    return await(*target, job);
}

Answer Service::registerJson(int number) {
    RegisterWorker* target = worker(number);
    if (target == nullptr) {
        return failure(404, "request", 0, "no register COM" + std::to_string(number) + " here");
    }
    // The whole answer comes from one snapshot, so its fields belong together even while the
    // worker goes on.
    const RegisterWorker::Snapshot s = target->snapshot();
    Answer answer;
    answer.body = {{"register", s.number},       {"name", "COM" + std::to_string(s.number)},
                   {"device", s.device},         {"connected", s.connected},
                   {"busy", !s.current.empty()}, {"current", s.current},
                   {"queued", s.queued},         {"waiting", s.waiting},
                   {"lastError", s.lastError}};
    return answer;
}

// Builds a job that settles a sale the journal shows as begun. Unlike the job for a new receipt,
// it gets no callback that withdraws the sale, because part of it may already be on the register.
std::shared_ptr<Job> Service::resumeJob(const SaleRecord& record) {
    auto job = std::make_shared<Job>(
        "receipt " + record.saleId + " (settling)", [this, record](EcrSession& session) {
            ReceiptPlan plan;
            try {
                // The canonical request holds the steps as they were checked.
                const json request = json::parse(record.request);
                plan.saleId = request.at("saleId").get<std::string>();
                plan.cashier = *utf8ToCp1250(request.at("cashier").get<std::string>());
                for (const json& step : request.at("steps")) {
                    // Steps are arrays by position: payment is kind, cash, check, card; void is
                    // kind, name, price, quantity; a sale adds rate and unit. A change to the
                    // canonical form has to keep these places, or older records can no longer be
                    // resumed.
                    ReceiptStep s;
                    const std::string kind = step.at(0).get<std::string>();
                    if (kind == "payment") {
                        s.kind = ReceiptStep::Kind::Payment;
                        s.cash = step.at(1).get<std::int32_t>();
                        s.check = step.at(2).get<std::int32_t>();
                        s.card = step.at(3).get<std::int32_t>();
                    } else {
                        s.kind = kind == "void" ? ReceiptStep::Kind::Void : ReceiptStep::Kind::Sale;
                        s.name = *utf8ToCp1250(step.at(1).get<std::string>());
                        s.price = step.at(2).get<std::int32_t>();
                        s.quantity = step.at(3).get<std::int32_t>();
                        if (s.kind == ReceiptStep::Kind::Sale) {
                            s.rate = step.at(4).get<std::int32_t>();
                            s.unit = step.at(5).get<std::int32_t>();
                        }
                    }
                    plan.steps.push_back(s);
                }
            } catch (const std::exception&) {
                return failure(500, "journal", 0,
                               "the journal's request for this sale cannot be read");
            }
            // Read afresh: a retry may have found it settled meanwhile.
            const std::optional<SaleRecord> now = journal_.find(record.saleId);
            // Nothing more is sent for a settled sale; the recorded answer is given instead.
            if (now && now->finished()) {
                return replayed(*now);
            }
            ReceiptRun run(session, journal_, std::move(plan), record.registerNumber);
            // Prefers the fresh record, and falls back on the captured one when the journal no
            // longer finds the sale.
            return run.resume(now ? *now : record);
        });
    job->setUnsettledSale(record.saleId);
    return job;
}

// Takes a sale at most once per id: the id is looked up among the active jobs, then in the
// journal, and only then queued.
Answer Service::receipt(int number, const std::string& body) {
    ReceiptPlan plan;
    try {
        plan = parseReceiptRequest(body);
    } catch (const RequestError& error) {
        return badRequest(error.field, error.text);
    }
    // Checked before the claim, so a request for a register that is not served leaves nothing in
    // the journal.
    RegisterWorker* target = worker(number);
    if (target == nullptr) {
        return failure(404, "request", 0, "no register COM" + std::to_string(number) + " here");
    }
    // Made from the parsed plan, so a retry that differs only in spacing or in the order of its
    // JSON keys still counts as the same request.
    const std::string request = canonicalText(plan);
    std::shared_ptr<Job> job;
    {
        // Held from the lookup until the job is in active_. Two requests with one id therefore
        // cannot both queue a job, and a job that ends at once waits in its end callback until its
        // entry is there to be removed.
        std::lock_guard lock(salesMutex_);
        const auto active = active_.find(plan.saleId);
        if (active != active_.end()) {
            if (active->second.request != request) {
                return failure(409, "conflict", 0,
                               "sale id " + plan.saleId + " is taken by another receipt");
            }
            // The same request is already under way, so this caller waits for the same job instead
            // of starting another.
            job = active->second.job;
        } else {
            SaleRecord existing;
            Journal::Claim claim = Journal::Claim::New;
            try {
                claim = journal_.claim(plan.saleId, number, request, existing);
            } catch (const JournalError& error) {
                return failure(500, "journal", 0,
                               error.text + "; nothing of the receipt was sent. Retry the same "
                                            "sale id once the journal can be written");
            }
            if (claim == Journal::Claim::Other) {
                return failure(409, "conflict", 0,
                               "sale id " + plan.saleId + " is taken by another receipt");
            }
            if (claim == Journal::Claim::Same && existing.finished()) {
                return replayed(existing);
            }
            // Running in the journal but without an active job: the earlier attempt broke off, so
            // the register's state has to be settled before anything else is sent.
            if (claim == Journal::Claim::Same && existing.state == sale::kRunning) {
                job = resumeJob(existing);
            } else {
                const std::string saleId = plan.saleId;
                job = std::make_shared<Job>(
                    "receipt " + saleId,
                    [this, plan, number](EcrSession& session) {
                        ReceiptRun run(session, journal_, plan, number);
                        return run.start();
                    },
                    [this, saleId] { journal_.withdraw(saleId); });
            }
            const std::string saleId = plan.saleId;
            // raw is only compared, never followed. Holding the shared pointer here would make the
            // job own itself, and the comparison keeps an old job from removing a newer entry for
            // the same id.
            job->setOnEnd([this, saleId, raw = job.get()] {
                std::lock_guard lock(salesMutex_);
                const auto found = active_.find(saleId);
                if (found != active_.end() && found->second.job.get() == raw) {
                    active_.erase(found);
                }
            });
            if (!target->submit(job)) {
                // A sale already begun must keep its record, so it is reported as unsettled. For a
                // new one the claim is undone below, and the same id can be used again.
                if (existing.state == sale::kRunning) {
                    return unsettledSale(plan.saleId, "the register's queue is full");
                }
                journal_.withdraw(plan.saleId);
                Answer answer = failure(503, "busy", 0,
                                        "register COM" + std::to_string(number) +
                                            " has a full queue; nothing of the receipt was sent");
                answer.retryAfter = 2;
                return answer;
            }
            active_.emplace(plan.saleId, ActiveSale{request, job});
        }
    }
    // Waits outside the lock: the job's end callback needs it, and so do requests for other sales.
    Answer answer = await(*target, job);
    if (answer.status == 202) {
        answer.body["saleId"] = plan.saleId;
        answer.body["href"] = "/sales/" + plan.saleId;
    }
    return answer;
}

Answer Service::saleRecord(const std::string& saleId) {
    if (!isSaleId(saleId)) {
        return badRequest("saleId", "must be a text of 1 to 64 letters, digits, '.', '_' or '-'");
    }
    const std::optional<SaleRecord> record = journal_.find(saleId);
    if (!record) {
        return failure(404, "request", 0, "no sale " + saleId + " in the journal");
    }
    Answer answer;
    answer.body = {{"saleId", record->saleId},   {"register", record->registerNumber},
                   {"state", record->state},     {"created", record->created},
                   {"updated", record->updated}, {"steps", journal_.notes(saleId)}};
    // An unfinished sale has no answer yet, so the field is left out and the state tells how far
    // it got.
    if (record->finished()) {
        answer.body["answer"] = json::parse(record->answer, nullptr, false);
    }
    return answer;
}

// Answers 202 without waiting; the outcome is read later through jobRecord().
Answer Service::startReport(int number) {
    RegisterWorker* target = worker(number);
    if (target == nullptr) {
        return failure(404, "request", 0, "no register COM" + std::to_string(number) + " here");
    }
    // Taken before the job is queued because its label carries the number; a full queue therefore
    // uses up an id.
    const std::string id = std::to_string(nextJob_++);
    auto job = std::make_shared<Job>("daily report (job " + id + ")", [](EcrSession& session) {
        // With the register's own clock, read just before: never the computer's.
        const ClockRecord now = session.readClock();
        checkReply(session);
        // Both checks come before the print command, so no report is started with a clock that was
        // not read.
        if (auto no = refused(session)) {
            return *no;
        }
        session.printDailyReport(now);
        checkReply(session);
        if (auto no = refused(session)) {
            return *no;
        }
        Answer answer;
        answer.body = {{"report", "daily"}, {"clock", clockText(now)}};
        return answer;
    });
    if (!target->submit(job)) {
        Answer answer = failure(503, "busy", 0, "the register's queue is full");
        answer.retryAfter = 2;
        return answer;
    }
    {
        // Entered after the job is queued, and it may even have ended by now. The caller learns
        // the id only from the answer below, so no one can ask too early.
        std::lock_guard lock(jobsMutex_);
        jobs_.emplace(id, std::make_pair(number, job));
    }
    Answer answer;
    answer.status = 202;
    answer.body = {{"job", id}, {"state", "queued"}, {"href", "/jobs/" + id}};
    return answer;
}

Answer Service::jobRecord(const std::string& id) {
    std::shared_ptr<Job> job;
    int number = 0;
    {
        std::lock_guard lock(jobsMutex_);
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) {
            return failure(404, "request", 0, "no job " + id);
        }
        number = found->second.first;
        // The shared pointer is copied out, so the job is questioned without holding up other
        // users of jobs_.
        job = found->second.second;
    }
    Answer answer;
    // Read once: a job that ends between here and the check is shown as running without a result,
    // not as running with one.
    const Job::State state = job->state();
    answer.body = {{"job", id}, {"register", number}, {"state", stateName(state)}};
    if (state == Job::State::Finished || state == Job::State::Withdrawn) {
        const Answer result = job->answer();
        // This is the job's own status, inside the body: a report the register refused shows 422
        // here, although the request for the job record itself succeeded.
        answer.body["status"] = result.status;
        answer.body["result"] = result.body;
    }
    return answer;
}

// Run once at the start. Sales that were only queued are withdrawn; those that had begun are
// queued again to be settled, or named to the operator when their register is not served.
void Service::recover(const std::function<void(const std::string&)>& say) {
    for (const SaleRecord& record : journal_.queued()) {
        // Never started: nothing of it reached a register, and its caller was never answered.
        journal_.withdraw(record.saleId);
    }
    for (const SaleRecord& record : journal_.unfinished()) {
        RegisterWorker* target = worker(record.registerNumber);
        if (target == nullptr) {
            say("dravlin serve: sale " + record.saleId + " on COM" +
                std::to_string(record.registerNumber) +
                " is unsettled and that register is not served; serve it to settle the sale");
            continue;
        }
        say("dravlin serve: settling sale " + record.saleId + " on COM" +
            std::to_string(record.registerNumber));
        std::shared_ptr<Job> job = resumeJob(record);
        // Locked before the job is queued, for the same reason as in receipt(): its end callback
        // must find the entry made below.
        std::lock_guard lock(salesMutex_);
        const std::string saleId = record.saleId;
        job->setOnEnd([this, saleId, raw = job.get()] {
            std::lock_guard lock(salesMutex_);
            const auto found = active_.find(saleId);
            if (found != active_.end() && found->second.job.get() == raw) {
                active_.erase(found);
            }
        });
        // With a full queue no entry is made and the journal keeps its record, so the sale is not
        // lost.
        if (target->submit(job)) {
            active_.emplace(record.saleId, ActiveSale{record.request, job});
        }
    }
}

} // namespace dravlin::serve
