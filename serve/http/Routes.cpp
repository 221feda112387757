#include "Service.h"

#include "Errors.h"
#include "RegisterJobs.h"
#include "RegisterReads.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace dravlin::serve {

namespace {

using nlohmann::json;

// The host part of a Host header: "[::1]:80" -> "[::1]", "localhost:8080" -> "localhost".
std::string hostPart(const std::string& host) {
    if (!host.empty() && host.front() == '[') {
        return host.substr(0, host.find(']') + 1);
    }
    return host.substr(0, host.find(':'));
}

} // namespace

void Service::reply(httplib::Response& response, const Answer& answer) {
    response.status = answer.status;
    if (answer.retryAfter > 0) {
        response.set_header("Retry-After", std::to_string(answer.retryAfter));
    }
    response.set_content(answer.body.dump(2, ' ', false, json::error_handler_t::replace) + "\n",
                         "application/json");
}

bool Service::admitted(const httplib::Request& request, httplib::Response& response) {
    const std::string origin = request.get_header_value("Origin");
    const bool allowedOrigin =
        !origin.empty() && std::find(options_.origins.begin(), options_.origins.end(), origin) !=
                               options_.origins.end();
    if (!origin.empty() && !allowedOrigin) {
        // A page from anywhere else must not make receipts through the user's browser.
        reply(response, failure(403, "access", 0, "origin " + origin + " is not allowed"));
        return false;
    }
    if (allowedOrigin) {
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
    }
    if (token_.empty()) {
        // Loopback only: a name that resolves here from elsewhere (DNS rebinding) is not let in.
        const std::string host = hostPart(request.get_header_value("Host"));
        if (host != "localhost" && host != "127.0.0.1" && host != "[::1]" &&
            host != options_.address && host != "[" + options_.address + "]") {
            reply(response, failure(403, "access", 0, "host " + host + " is not this service"));
            return false;
        }
    }
    if (request.method == "OPTIONS") {
        if (allowedOrigin) {
            response.set_header("Access-Control-Allow-Methods", "GET, POST");
            response.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
            response.set_header("Access-Control-Max-Age", "600");
        }
        response.status = 204;
        return false;
    }
    if (!token_.empty()) {
        const std::string authorization = request.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        const bool bearer = authorization.rfind(prefix, 0) == 0;
        if (!bearer || !sameSecret(authorization.substr(prefix.size()), token_)) {
            response.set_header("WWW-Authenticate", "Bearer");
            reply(response, failure(401, "access", 0, "a valid bearer token is required"));
            return false;
        }
    }
    if (request.method == "POST") {
        // JSON only: a form or plain text from a page elsewhere is never taken for a request.
        const std::string type = request.get_header_value("Content-Type");
        if (type.rfind("application/json", 0) != 0) {
            reply(response, badRequest("Content-Type", "must be application/json"));
            return false;
        }
    }
    return true;
}

void Service::routes() {
    httplib::Server& http = *server_;
    // Waiting callers hold a thread each (up to --queue-wait): enough of them that a queue's
    // bound, not the pool, decides who waits.
    http.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // SO_REUSEADDR alone: a restart binds at once past TIME_WAIT, but a second service on the
    // same port fails to bind instead of sharing the requests (SO_REUSEPORT would let it).
    http.set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_payload_max_length(1024 * 1024);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    http.set_keep_alive_timeout(5);
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return admitted(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                               : httplib::Server::HandlerResponse::Handled;
        });
    http.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) {
            return;
        }
        const int status = response.status;
        if (status == 413) {
            reply(response, badRequest("body", "is larger than the service takes"));
            response.status = 413;
        } else {
            reply(response, failure(status, "request", 0,
                                    status == 404 ? "no such resource" : "request not taken"));
        }
    });
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            std::string text = "internal error";
            try {
                std::rethrow_exception(error);
            } catch (const JournalError& journal) {
                text = journal.text;
            } catch (const std::exception& e) {
                text = e.what();
            } catch (...) {
            }
            reply(response, failure(500, "internal", 0, text));
        });

    http.Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(statusPage(), "text/html; charset=utf-8");
    });
    http.Get("/openapi.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(openApiText(), "application/json");
    });
    http.Get("/registers", [this](const httplib::Request&, httplib::Response& response) {
        json list = json::array();
        for (const auto& [number, worker] : workers_) {
            list.push_back(registerJson(number).body);
        }
        Answer answer;
        answer.body = {{"registers", list}};
        reply(response, answer);
    });
    http.Get(R"(/registers/(\d{1,2}))",
             [this](const httplib::Request& request, httplib::Response& response) {
                 reply(response, registerJson(std::stoi(request.matches[1])));
             });
    http.Get(R"(/registers/(\d{1,2})/status)", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
        reply(response, runNow(std::stoi(request.matches[1]), "status", [](EcrSession& session) {
                  std::lock_guard line(lineLock());
                  const ClockRecord clock = session.readClock();
                  checkReply(session);
                  if (auto no = refused()) {
                      return *no;
                  }
                  const bool logo = session.readLogoEnabled() == 1;
                  checkReply(session);
                  const bool advert = session.readAdvertEnabled() == 1;
                  checkReply(session);
                  Answer answer;
                  answer.body = {{"loggedOn", true},
                                 {"clock", clockText(clock)},
                                 {"logo", logo},
                                 {"advertLines", advert}};
                  return answer;
              }));
    });
    http.Get(R"(/registers/(\d{1,2})/clock)", [this](const httplib::Request& request,
                                                     httplib::Response& response) {
        reply(response, runNow(std::stoi(request.matches[1]), "clock", [](EcrSession& session) {
                  std::lock_guard line(lineLock());
                  const ClockRecord clock = session.readClock();
                  checkReply(session);
                  if (auto no = refused()) {
                      return *no;
                  }
                  Answer answer;
                  answer.body = clockJson(clock);
                  return answer;
              }));
    });
    http.Get(R"(/registers/(\d{1,2})/subtotal)", [this](const httplib::Request& request,
                                                        httplib::Response& response) {
        reply(response, runNow(std::stoi(request.matches[1]), "subtotal", [](EcrSession& session) {
                  const std::optional<ReceiptView> view = agreedReceipt(session);
                  if (!view) {
                      return failure(502, "link", kErrorSync,
                                     "the register's subtotal could not be read");
                  }
                  Answer answer;
                  answer.body = {{"open", view->open}, {"subtotal", amountJson(view->total)}};
                  return answer;
              }));
    });
    http.Post(R"(/registers/(\d{1,2})/receipts)",
              [this](const httplib::Request& request, httplib::Response& response) {
                  reply(response, receipt(std::stoi(request.matches[1]), request.body));
              });
    http.Post(R"(/registers/(\d{1,2})/cancel)", [this](const httplib::Request& request,
                                                       httplib::Response& response) {
        reply(response, runNow(std::stoi(request.matches[1]), "cancel", [](EcrSession& session) {
                  const std::optional<ReceiptView> before = agreedReceipt(session);
                  if (before && !before->open) {
                      Answer answer;
                      answer.body = {{"cancelled", false}, {"text", "no receipt is open"}};
                      return answer;
                  }
                  {
                      std::lock_guard line(lineLock());
                      session.cancelReceipt();
                  }
                  const std::optional<ReceiptView> after = agreedReceipt(session);
                  if (!after || after->open) {
                      return failure(502, "unknown", 0,
                                     "the register did not show the receipt cancelled");
                  }
                  Answer answer;
                  answer.body = {{"cancelled", true}};
                  return answer;
              }));
    });
    http.Post(R"(/registers/(\d{1,2})/reports/daily)",
              [this](const httplib::Request& request, httplib::Response& response) {
                  reply(response, startReport(std::stoi(request.matches[1])));
              });
    http.Get(R"(/jobs/(\d{1,9}))",
             [this](const httplib::Request& request, httplib::Response& response) {
                 reply(response, jobRecord(request.matches[1]));
             });
    http.Get(R"(/sales/([^/]{1,200}))",
             [this](const httplib::Request& request, httplib::Response& response) {
                 reply(response, saleRecord(request.matches[1]));
             });
}

bool Service::run(const std::function<bool()>& stopAsked,
                  const std::function<void(const std::string&)>& say) {
    recover(say);
    httplib::Server& http = *server_;
    http.set_logger([say](const httplib::Request& request, const httplib::Response& response) {
        // Method, path and status only: never a header, so never the token.
        say(request.method + " " + request.path + " " + std::to_string(response.status));
    });
    int port = options_.port;
    if (port == 0) {
        port = http.bind_to_any_port(options_.address);
        if (port < 0) {
            say("dravlin serve: cannot listen on " + options_.address);
            return false;
        }
    } else if (!http.bind_to_port(options_.address, port)) {
        say("dravlin serve: cannot listen on " + options_.address + ":" + std::to_string(port));
        return false;
    }
    const bool v6 = options_.address.find(':') != std::string::npos;
    say("listening on http://" + (v6 ? "[" + options_.address + "]" : options_.address) + ":" +
        std::to_string(port));
    std::atomic<bool> ended{false};
    std::thread watcher([&http, &stopAsked, &ended] {
        while (!ended && !stopAsked()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        http.stop();
    });
    const bool served = http.listen_after_bind();
    ended = true;
    watcher.join();
    return served || stopAsked();
}

} // namespace dravlin::serve
