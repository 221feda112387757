#pragma once

#include "Answer.h"
#include "Journal.h"
#include "ReceiptPlan.h"
#include "RegisterWorker.h"
#include "ServeOptions.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dravlin::serve {

class HttpServer;
struct HttpRequest;
struct HttpResponse;

// dravlin serve: HTTP/1.1 and JSON in front of the registers, one worker for each, the journal
// behind every receipt.
class Service {
public:
    // token: required of every request when it is not empty (an address beyond loopback).
    // @throws JournalError
    Service(ServeOptions options, std::string token);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Settles what the journal left unfinished, binds and answers until stopAsked says so.
    // `say` gets the lines for a person (the address it listens on, requests as they end).
    // Returns false, with why in `say`, when the address cannot be bound.
    bool run(const std::function<bool()>& stopAsked,
             const std::function<void(const std::string&)>& say);

    // The status page and the API's description.
    std::string statusPage();
    static std::string openApiText();

private:
    struct ActiveSale {
        std::string request;
        std::shared_ptr<Job> job;
    };

    void routes();
    bool admitted(const HttpRequest& request, HttpResponse& response);
    void reply(HttpResponse& response, const Answer& answer);

    RegisterWorker* worker(int number);
    Answer registerJson(int number);
    // Runs a job on a register and waits for it within the bounds.
    Answer runNow(int number, const std::string& label, std::function<Answer(EcrSession&)> run);
    Answer await(RegisterWorker& worker, const std::shared_ptr<Job>& job);

    Answer receipt(int number, const std::string& body);
    Answer saleRecord(const std::string& saleId);
    Answer startReport(int number);
    Answer jobRecord(const std::string& id);
    std::shared_ptr<Job> resumeJob(const SaleRecord& record);
    void recover(const std::function<void(const std::string&)>& say);

    ServeOptions options_;
    std::string token_;
    Journal journal_;
    std::map<int, std::unique_ptr<RegisterWorker>> workers_;
    std::unique_ptr<HttpServer> server_;

    std::mutex salesMutex_;
    std::map<std::string, ActiveSale> active_;

    std::mutex jobsMutex_;
    std::map<std::string, std::pair<int, std::shared_ptr<Job>>> jobs_;
    std::atomic<int> nextJob_{1};
};

// Equal texts, in a time that does not tell how much of them matched.
bool sameSecret(const std::string& given, const std::string& expected);

// Text for HTML, every character that could end or start markup escaped.
std::string htmlEscape(const std::string& text);

} // namespace dravlin::serve
