#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravlin::serve {

// The text in ASCII lower case: HTTP's names (headers, schemes, media types, hosts) ignore case.
std::string lowerCase(std::string text);

// Orders header names as HTTP compares them: without regard to case.
struct CaselessLess {
    bool operator()(const std::string& left, const std::string& right) const;
};

// One request as the HTTP library framed it.
struct HttpRequest {
    std::string method;
    // The path without its query, percent-escapes decoded.
    std::string path;
    std::multimap<std::string, std::string, CaselessLess> headers;
    std::string body;
    // The peer's address, numeric.
    std::string client;

    // The first value of a header, empty when it is absent.
    std::string header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Replaces a header of the same name (in any case) or adds it.
    void setHeader(const std::string& name, const std::string& value);
};

// What one client may take of the service; the defaults are the service's.
struct HttpLimits {
    // From the moment the server waits for a request to its last byte: a client that trickles
    // bytes is cut off as one that sends nothing.
    std::chrono::milliseconds requestDeadline{10000};
    // For the whole answer to be written out to a client that reads it.
    std::chrono::milliseconds writeDeadline{10000};
    std::size_t connections = 128;
    std::size_t connectionsPerAddress = 32;
    std::size_t headerBytes = 16 * 1024;
    std::size_t headerCount = 100;
    std::size_t bodyBytes = 1024 * 1024;
};

// HTTP/1.1 on Boost.Beast, a thread for each connection (a handler may wait minutes for its
// register) and a watchdog that cuts any connection past its deadline. Requests are framed by
// Beast's parser alone; the server adds only refusals of what Beast would let through (folded
// header lines, a transfer coding other than chunked, a second Host).
class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // The answer for a request the server refuses by itself (framing, limits), by status.
    using Refusal = std::function<HttpResponse(int status)>;
    // Told of every answered request; a refused one has method and path "-" where unknown.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&)>;

    explicit HttpServer(HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void setHandler(Handler handler);
    void setRefusal(Refusal refusal);
    void setLogger(Logger logger);

    // Binds a numeric address for this process alone (SO_REUSEADDR to restart past TIME_WAIT,
    // never SO_REUSEPORT, so a second service on the port fails). Port 0 picks a free one.
    // Returns the port bound, or -1.
    int bind(const std::string& address, int port);
    // Answers until stop(); returns when every connection has ended.
    void serve();
    // Safe from any thread: no new connection is taken, idle and reading ones are cut, and
    // those whose handler runs end after its answer.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace dravlin::serve
