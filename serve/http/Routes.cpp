/*
 * Decides which HTTP requests are let in, finds the route for each and turns the resulting Answer
 * into a response. routes() builds the table once and hands it to the server inside a handler that
 * runs admitted() first and then walks the table; exceptions on the way through a route become a
 * 500. Work on a register is written here as a lambda over an EcrSession and passed to runNow(),
 * which queues it for that register and waits for the answer. run() ties it together: it recovers
 * sales from the journal, binds, serves, and returns once asked to stop.
 */
#include "Service.h"

#include "Errors.h"
#include "HttpServer.h"
#include "ReceiptRun.h"
#include "RegisterJobs.h"
#include "SettledReceipt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

namespace dravlin::serve {

namespace {

using nlohmann::json;

// The host part of a Host header, in lower case: "[::1]:80" -> "[::1]", "LocalHost:8080" ->
// "localhost".
std::string hostPart(const std::string& host) {
    // An IPv6 host has colons of its own, so the cut is at the bracket. Without a closing bracket
    // find() gives npos, npos + 1 wraps to 0 and the result is empty, which matches no allowed
    // host.
    if (!host.empty() && host.front() == '[') {
        return lowerCase(host.substr(0, host.find(']') + 1));
    }
    return lowerCase(host.substr(0, host.find(':')));
}

// The media type without its parameters, in lower case: "Application/JSON; charset=utf-8" ->
// "application/json".
std::string mediaType(const std::string& value) {
    const std::string type = value.substr(0, value.find(';'));
    const auto first = type.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    // Blanks are trimmed at both ends, so " application/json ; charset=utf-8" still compares
    // equal. The last search cannot fail, because a character other than a blank was found above.
    return lowerCase(type.substr(first, type.find_last_not_of(" \t") - first + 1));
}

// One route: a method and a path pattern; the handler gets the pattern's groups.
struct Route {
    std::string method;
    // Matched against the whole path, so "/registers/7" does not also catch "/registers/7/clock".
    std::regex pattern;
    std::function<void(const HttpRequest&, const std::smatch&, HttpResponse&)> run;
};

} // namespace

void Service::reply(HttpResponse& response, const Answer& answer) {
    response.status = answer.status;
    // Zero means the answer gives no advice on when to retry, and the header is left out.
    if (answer.retryAfter > 0) {
        response.setHeader("Retry-After", std::to_string(answer.retryAfter));
    }
    response.setHeader("Content-Type", "application/json");
    // Register and journal texts may hold bytes that are not valid UTF-8; the replace handler puts
    // a substitute character there, where the default would throw while the answer is being
    // written.
    response.body = answer.body.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Returns true when the request may go on to the routes. On false the response is already
// complete, which covers refusals and also an answered OPTIONS. The checks run from origin to
// host, preflight, token and media type, and their order matters.
bool Service::admitted(const HttpRequest& request, HttpResponse& response) {
    const std::string origin = request.header("Origin");
    // Origins are compared as whole strings, scheme and port included. A request without an Origin
    // header, such as one from a command line client, passes this check.
    const bool allowedOrigin =
        !origin.empty() && std::find(options_.origins.begin(), options_.origins.end(), origin) !=
                               options_.origins.end();
    if (!origin.empty() && !allowedOrigin) {
        // A page from anywhere else must not make receipts through the user's browser.
        reply(response, failure(403, "access", 0, "origin " + origin + " is not allowed"));
        return false;
    }
    // Set before the remaining checks, so that a page from an allowed origin can also read a 400
    // or 401 that follows. Vary keeps a cache from handing one origin's answer to another.
    if (allowedOrigin) {
        response.setHeader("Access-Control-Allow-Origin", origin);
        response.setHeader("Vary", "Origin");
    }
    if (token_.empty()) {
        // Loopback only: a name that resolves here from elsewhere (DNS rebinding) is not let in.
        const std::string host = hostPart(request.header("Host"));
        const std::string own = lowerCase(options_.address);
        // An IPv6 address is configured as "::1" but arrives as "[::1]", hence the comparison with
        // added brackets. An empty Host header is refused too.
        if (host != "localhost" && host != "127.0.0.1" && host != "[::1]" && host != own &&
            host != "[" + own + "]") {
            reply(response, failure(403, "access", 0, "host " + host + " is not this service"));
            return false;
        }
    }
    // Browsers send the preflight without credentials, so it has to be answered before the token
    // check; after it, cross-origin calls with a token would fail.
    if (request.method == "OPTIONS") {
        if (allowedOrigin) {
            response.setHeader("Access-Control-Allow-Methods", "GET, POST");
            // Both headers must be listed: a JSON content type and an Authorization header are
            // what make the browser ask first.
            response.setHeader("Access-Control-Allow-Headers", "Content-Type, Authorization");
            response.setHeader("Access-Control-Max-Age", "600");
        }
        response.status = 204;
        return false;
    }
    if (!token_.empty()) {
        // "Bearer" is a scheme name, in any case; the credentials after it are compared whole.
        const std::string authorization = request.header("Authorization");
        const auto space = authorization.find(' ');
        const bool bearer =
            space != std::string::npos && lowerCase(authorization.substr(0, space)) == "bearer";
        // Skips any run of blanks after the scheme: in "Bearer  abc" the space is at 6 and the
        // credentials start at 8. With nothing after the blanks the credentials are empty and
        // cannot equal the token, which is not empty here.
        const auto start = bearer ? authorization.find_first_not_of(' ', space) : space;
        const std::string given =
            start == std::string::npos ? std::string() : authorization.substr(start);
        if (!bearer || !sameSecret(given, token_)) {
            response.setHeader("WWW-Authenticate", "Bearer");
            reply(response, failure(401, "access", 0, "a valid bearer token is required"));
            return false;
        }
    }
    if (request.method == "POST") {
        // JSON only: a form or plain text from a page elsewhere is never taken for a request.
        if (mediaType(request.header("Content-Type")) != "application/json") {
            reply(response, badRequest("Content-Type", "must be application/json"));
            return false;
        }
    }
    return true;
}

// Called from the constructor. The lambdas keep this, so the server must not call them after the
// Service is gone.
void Service::routes() {
    std::vector<Route> table;
    const auto add = [&table](std::string method, const char* pattern, auto run) {
        table.push_back(Route{std::move(method), std::regex(pattern), std::move(run)});
    };

    add("GET", "/", [this](const HttpRequest&, const std::smatch&, HttpResponse& response) {
        response.setHeader("Content-Type", "text/html; charset=utf-8");
        response.body = statusPage();
    });
    add("GET", "/openapi.json", [](const HttpRequest&, const std::smatch&, HttpResponse& response) {
        response.setHeader("Content-Type", "application/json");
        response.body = openApiText();
    });
    add("GET", "/registers",
        [this](const HttpRequest&, const std::smatch&, HttpResponse& response) {
            json list = json::array();
            // The numbers come from workers_ itself, so registerJson() finds a worker for each of
            // them.
            for (const auto& [number, worker] : workers_) {
                list.push_back(registerJson(number).body);
            }
            Answer answer;
            answer.body = {{"registers", list}};
            reply(response, answer);
        });
    // One or two digits keep std::stoi() from overflowing. "07" means register 7; a number that is
    // not served, such as 0, gets its 404 from the called method.
    add("GET", R"(/registers/(\d{1,2}))",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, registerJson(std::stoi(match[1])));
        });
    add("GET", R"(/registers/(\d{1,2})/status)",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, runNow(std::stoi(match[1]), "status", [](EcrSession& session) {
                      const ClockRecord clock = session.readClock();
                      checkReply(session);
                      // The clock is the first command, so a refusal is caught here before the
                      // switches are asked for. Reaching the answer below is what "loggedOn": true
                      // rests on.
                      if (auto no = refused(session)) {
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
    add("GET", R"(/registers/(\d{1,2})/clock)",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, runNow(std::stoi(match[1]), "clock", [](EcrSession& session) {
                      const ClockRecord clock = session.readClock();
                      checkReply(session);
                      if (auto no = refused(session)) {
                          return *no;
                      }
                      Answer answer;
                      answer.body = clockJson(clock);
                      return answer;
                  }));
        });
    add("GET", R"(/registers/(\d{1,2})/subtotal)",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, runNow(std::stoi(match[1]), "subtotal", [](EcrSession& session) {
                      const std::optional<ReceiptView> view =
                          SettledReceipt(session).agreedReceipt();
                      // No agreed view means the subtotal is not known, so the caller gets a link
                      // error instead of a zero amount.
                      if (!view) {
                          return failure(502, "link", kErrorSync,
                                         "the register's subtotal could not be read");
                      }
                      Answer answer;
                      answer.body = {{"open", view->open}, {"subtotal", amountJson(view->total)}};
                      return answer;
                  }));
        });
    add("POST", R"(/registers/(\d{1,2})/receipts)",
        [this](const HttpRequest& request, const std::smatch& match, HttpResponse& response) {
            reply(response, receipt(std::stoi(match[1]), request.body));
        });
    add("POST", R"(/registers/(\d{1,2})/cancel)",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, runNow(std::stoi(match[1]), "cancel", [](EcrSession& session) {
                      const std::optional<ReceiptView> before =
                          SettledReceipt(session).agreedReceipt();
                      // The command is skipped only when the register clearly shows no open
                      // receipt. If its state could not be read, the cancel is sent anyway and
                      // judged by the reading after it.
                      if (before && !before->open) {
                          Answer answer;
                          answer.body = {{"cancelled", false}, {"text", "no receipt is open"}};
                          return answer;
                      }
                      session.cancelReceipt();
                      const std::optional<ReceiptView> after =
                          SettledReceipt(session).agreedReceipt();
                      // Success is claimed only on a fresh reading that shows the receipt closed.
                      // A failed reading counts as unknown, because the cancel may or may not have
                      // worked.
                      if (!after || after->open) {
                          return failure(502, "unknown", 0,
                                         "the register did not show the receipt cancelled");
                      }
                      Answer answer;
                      answer.body = {{"cancelled", true}};
                      return answer;
                  }));
        });
    add("POST", R"(/registers/(\d{1,2})/reports/daily)",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, startReport(std::stoi(match[1])));
        });
    // The id stays text and is looked up as written, so "007" does not find job "7".
    add("GET", R"(/jobs/(\d{1,9}))",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, jobRecord(match[1]));
        });
    // Wider than a valid sale id on purpose of the answer: an id with a bad character or of 65
    // characters reaches saleRecord() and gets a 400 naming the field, not a bare 404.
    add("GET", R"(/sales/([^/]{1,200}))",
        [this](const HttpRequest&, const std::smatch& match, HttpResponse& response) {
            reply(response, saleRecord(match[1]));
        });

    // The table moves into the handler, so its patterns are compiled once and live as long as the
    // handler does.
    server_->setHandler([this, table = std::move(table)](const HttpRequest& request) {
        HttpResponse response;
        if (!admitted(request, response)) {
            return response;
        }
        try {
            // A known path with another method is 405 and says which it takes; HEAD is GET
            // without the body.
            std::string allowed;
            for (const Route& route : table) {
                std::smatch match;
                if (!std::regex_match(request.path, match, route.pattern)) {
                    continue;
                }
                if (request.method == route.method ||
                    (request.method == "HEAD" && route.method == "GET")) {
                    route.run(request, match, response);
                    return response;
                }
                // Collects the methods of every route whose path fits: a POST to "/registers" ends
                // with "GET, HEAD", a GET to "/registers/3/cancel" with "POST". Still empty after
                // the loop, it means that no path fitted.
                allowed += (allowed.empty() ? "" : ", ") + route.method +
                           (route.method == "GET" ? ", HEAD" : "");
            }
            if (allowed.empty()) {
                reply(response, failure(404, "request", 0, "no such resource"));
            } else {
                reply(response, failure(405, "request", 0,
                                        "method " + request.method + " is not taken here"));
                response.setHeader("Allow", allowed);
            }
        } catch (const JournalError& journal) {
            // Starts over from an empty response, so that nothing a handler had already filled in
            // is mixed with the error.
            response = HttpResponse{};
            reply(response, failure(500, "internal", 0, journal.text));
        } catch (const std::exception& e) {
            response = HttpResponse{};
            reply(response, failure(500, "internal", 0, e.what()));
        } catch (...) {
            response = HttpResponse{};
            reply(response, failure(500, "internal", 0, "internal error"));
        }
        return response;
    });
    // Answers for requests the server turns down by status before they reach the handler, in the
    // same JSON form as other errors.
    server_->setRefusal([this](int status) {
        HttpResponse response;
        if (status == 413) {
            reply(response, badRequest("body", "is larger than the service takes"));
        } else if (status == 503) {
            Answer busy = failure(503, "busy", 0, "the service has too many connections");
            busy.retryAfter = 1;
            reply(response, busy);
        } else {
            reply(response,
                  failure(status, status == 500 ? "internal" : "request", 0, "request not taken"));
        }
        // Puts the server's status back, since badRequest() chooses its own and a body that is too
        // large must still go out as 413.
        response.status = status;
        return response;
    });
}

// Blocks until the server stops. Returns false only when the address cannot be bound; by then
// recovery has already begun.
bool Service::run(const std::function<bool()>& stopAsked,
                  const std::function<void(const std::string&)>& say) {
    // Before listening, so that leftover sales are back in the queues and in active_ before a
    // client can retry one of them.
    recover(say);
    HttpServer& http = *server_;
    // The logger holds its own copy of say, because the server is a member and outlives this call.
    http.setLogger([say](const HttpRequest& request, const HttpResponse& response) {
        // Method, path and status only: never a header, so never the token.
        say(request.method + " " + request.path + " " + std::to_string(response.status));
    });
    // With port 0 the system picks one, so the message below prints the returned port, not the
    // configured one.
    const int port = http.bind(options_.address, options_.port);
    if (port < 0) {
        say("dravlin serve: cannot listen on " + options_.address +
            (options_.port == 0 ? "" : ":" + std::to_string(options_.port)));
        return false;
    }
    const bool v6 = options_.address.find(':') != std::string::npos;
    say("listening on http://" + (v6 ? "[" + options_.address + "]" : options_.address) + ":" +
        std::to_string(port));
    std::atomic<bool> ended{false};
    // serve() blocks this thread, so a second one polls stopAsked about ten times a second and
    // stops the server from outside.
    std::thread watcher([&http, &stopAsked, &ended] {
        while (!ended && !stopAsked()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        http.stop();
    });
    http.serve();
    // Lets the watcher end when serve() returned by itself. It must be joined before this function
    // returns, as it uses the local flag and the caller's stopAsked by reference.
    ended = true;
    watcher.join();
    return true;
}

} // namespace dravlin::serve
