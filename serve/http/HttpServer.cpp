/*
 * Answers HTTP requests with blocking socket calls, one thread for each admitted connection. The
 * serve loop polls the listening socket, and accept either starts a thread in run or turns the
 * peer away; converse then reads, checks, handles and answers requests until one side ends it.
 * Before each phase converse sets a deadline, and the watchdog shuts down a socket that passes it,
 * which is what frees a blocked thread. One mutex guards the connection list, the counts, the
 * deadlines and the cut and closed flags. The callbacks are read without a lock, so set them, and
 * bind, before calling serve.
 */
#include "HttpServer.h"

#include "Text.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace dravlin::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Works by explicit ASCII ranges, so the locale has no say and bytes above 0x7F stay as they are.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool CaselessLess::operator()(const std::string& left, const std::string& right) const {
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
            // Folding both sides makes "Host" and "HOST" equivalent, neither less than the other,
            // so the multimap keeps them together.
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
            return lower(a) < lower(b);
        });
}

std::string HttpRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    // An absent header and one with an empty value look the same to the caller.
    return found == headers.end() ? std::string() : found->second;
}

void HttpResponse::setHeader(const std::string& name, const std::string& value) {
    for (auto& [key, old] : headers) {
        if (lowerCase(key) == lowerCase(name)) {
            old = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

namespace {

// Means no deadline: no clock reading is later than this, so the watchdog's time test cannot be
// true while a handler runs.
constexpr Clock::time_point kHandling = Clock::time_point::max();
// A refused request's unread rest is read and dropped for this long before the socket closes,
// so that the refusal is not lost to a reset.
constexpr std::chrono::milliseconds kDrainTime{1000};
constexpr std::size_t kDrainBytes = 1024 * 1024;

// "/sales/A%20B?x=1" -> "/sales/A B"; an escape that is not one stays as it came.
std::string pathOf(std::string_view target) {
    // The query is cut off before decoding, so an escaped %3F stays part of the path.
    target = target.substr(0, target.find('?'));
    std::string path;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hexDigitValue(target[i + 1]) >= 0 &&
            hexDigitValue(target[i + 2]) >= 0) {
            path +=
                static_cast<char>(hexDigitValue(target[i + 1]) * 16 + hexDigitValue(target[i + 2]));
            // Together with the loop's own step this passes all three characters, and the decoded
            // one is not looked at again: "%2541" gives "%41".
            i += 2;
        } else {
            path += target[i];
        }
    }
    return path;
}

// A request refused by the server itself; its connection ends after the answer.
struct Refused {
    int status;
};

} // namespace

struct HttpServer::Impl {
    explicit Impl(HttpLimits l) : limits(l) {}

    struct Connection {
        explicit Connection(tcp::socket s, std::string address)
            : socket(std::move(s)), fd(socket.native_handle()), client(std::move(address)) {}

        tcp::socket socket;
        int fd;
        std::string client;
        // Guarded by the server's mutex: when the watchdog cuts this connection.
        Clock::time_point deadline = kHandling;
        bool cut = false;
        bool closed = false;
        // Atomic because run sets it without the mutex while reap reads it from the serving
        // thread.
        std::atomic<bool> ended{false};
        std::thread thread;
    };

    HttpLimits limits;
    Handler handler;
    Refusal refusal;
    Logger logger;

    // Declared before the acceptor and the connections so that it outlives every socket made from
    // it. It is never run, as all socket calls here are synchronous.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable wake;
    // Held by pointer, so a connection's address stays the same for its thread while others come
    // and go.
    std::list<std::unique_ptr<Connection>> connections;
    std::map<std::string, std::size_t> perAddress;
    // Counts conversations still going on; one that has ended but waits in the list for reap no
    // longer counts.
    std::size_t active = 0;
    bool watching = false;

    void arm(Connection& connection, Clock::time_point deadline) {
        std::lock_guard lock(mutex);
        connection.deadline = deadline;
    }

    void watch() {
        std::unique_lock lock(mutex);
        while (watching) {
            // Gives up the mutex while waiting, so connections can set their deadlines. A missed
            // wake-up costs at most 50 ms, which is also about how late a cut can come.
            wake.wait_for(lock, std::chrono::milliseconds(50));
            const auto now = Clock::now();
            const bool ending = stopping;
            for (const auto& connection : connections) {
                if (connection->closed || connection->cut) {
                    continue;
                }
                // While stopping, a connection with any deadline set is cut at once, whether or
                // not its time is up; one marked kHandling is passed over.
                if (connection->deadline < now || (ending && connection->deadline != kHandling)) {
                    // Wakes the connection's blocked read or write; its thread then ends it.
                    ::shutdown(connection->fd, SHUT_RDWR);
                    // Stays set, so the shutdown is made once and cutOff can tell the read error
                    // it causes from a malformed body.
                    connection->cut = true;
                }
            }
        }
    }

    HttpResponse refusalFor(int status) {
        HttpResponse response = refusal ? refusal(status) : HttpResponse{};
        // Set after the hook has run, so the hook shapes headers and body but cannot change the
        // status.
        response.status = status;
        return response;
    }

    template <class Message> void fill(Message& message, const HttpResponse& response) {
        for (const auto& [name, value] : response.headers) {
            // Replaces a field of the same name, so of two entries with one name only the last is
            // sent.
            message.set(name, value);
        }
    }

    bool write(Connection& connection, const HttpResponse& response, unsigned version, bool keep,
               bool head) {
        arm(connection, Clock::now() + limits.writeDeadline);
        beast::error_code error;
        const auto status = static_cast<http::status>(response.status);
        // A HEAD answer states the length of the body it leaves out, so the length is set by hand;
        // prepare_payload would go by the empty body.
        if (head) {
            http::response<http::empty_body> message{status, version};
            fill(message, response);
            message.content_length(response.body.size());
            message.keep_alive(keep);
            http::write(connection.socket, message, error);
        } else {
            http::response<http::string_body> message{status, version, response.body};
            fill(message, response);
            // Comes after fill, so a Content-Length given by the handler is replaced by the real
            // one.
            message.prepare_payload();
            message.keep_alive(keep);
            http::write(connection.socket, message, error);
        }
        return !error;
    }

    // Reads the header into the parser; the checks Beast leaves to its user come after.
    // Returns false when the client went away or ran out of time before a whole header.
    bool readHeader(Connection& connection, beast::flat_buffer& buffer,
                    http::request_parser<http::string_body>& parser) {
        for (;;) {
            beast::error_code error;
            // Bytes left over from the previous request are parsed before any read. A client that
            // sent two requests at once would otherwise be waited on for bytes it has already
            // sent.
            if (buffer.size() > 0) {
                const std::size_t used = parser.put(buffer.data(), error);
                if (!error) {
                    const std::string_view header(static_cast<const char*>(buffer.data().data()),
                                                  used);
                    // Beast joins folded lines into one value; the fold is only seen here.
                    const bool folded = header.find("\r\n ") != std::string_view::npos ||
                                        header.find("\r\n\t") != std::string_view::npos;
                    // Done only after the search above, since header points into this buffer. Body
                    // bytes that came along stay in it for the later read.
                    buffer.consume(used);
                    if (folded) {
                        throw Refused{400};
                    }
                    return true;
                }
                if (error == http::error::header_limit) {
                    throw Refused{431};
                }
                // A declared length over the limit is refused here, before the body is read.
                if (error == http::error::body_limit) {
                    throw Refused{413};
                }
                if (error != http::error::need_more) {
                    throw Refused{400};
                }
            }
            // The buffer holds headerBytes + 4096, which is 20480 by default. A header still
            // unfinished when it is full gets 431, and prepare is not asked for more than fits.
            const std::size_t room = buffer.max_size() - buffer.size();
            if (room == 0) {
                throw Refused{431};
            }
            const std::size_t got = connection.socket.read_some(
                buffer.prepare(std::min<std::size_t>(room, 4096)), error);
            if (error) {
                return false;
            }
            buffer.commit(got);
        }
    }

    void checkHeader(const http::request<http::string_body>& message) {
        std::size_t fields = 0;
        std::size_t hosts = 0;
        for (const auto& field : message) {
            ++fields;
            hosts += field.name() == http::field::host ? 1 : 0;
        }
        if (fields > limits.headerCount) {
            throw Refused{431};
        }
        // A 1.1 request must carry exactly one Host; an older version may leave it out.
        if (hosts > 1 || (hosts == 0 && message.version() >= 11)) {
            throw Refused{400};
        }
        // Without the header the range is empty and nothing is checked. "Chunked" passes in any
        // case, while "gzip, chunked" or a second such line gets 400.
        const auto codings = message.equal_range(http::field::transfer_encoding);
        if (codings.first != codings.second) {
            // Only chunked, once: any other coding is a length the two ends could read apart.
            if (std::next(codings.first) != codings.second ||
                lowerCase(std::string(codings.first->value())) != "chunked") {
                throw Refused{400};
            }
        }
    }

    void drain(Connection& connection) {
        arm(connection, Clock::now() + kDrainTime);
        beast::error_code error;
        // Sending is ended first so that the client sees the answer is complete. The loop then
        // stops when the client closes, at the byte limit, or when the watchdog cuts the socket.
        connection.socket.shutdown(tcp::socket::shutdown_send, error);
        std::array<char, 4096> scrap{};
        std::size_t read = 0;
        while (!error && read < kDrainBytes) {
            read += connection.socket.read_some(asio::buffer(scrap), error);
        }
    }

    // One connection's requests in order, each answered before the next is read.
    void converse(Connection& connection) {
        // Lives across requests, because one read may bring in the start of the next request.
        beast::flat_buffer buffer(limits.headerBytes + 4096);
        while (!stopping) {
            arm(connection, Clock::now() + limits.requestDeadline);
            // Made anew for each request, as a Beast parser takes a single message.
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
            parser.body_limit(limits.bodyBytes);
            HttpRequest request;
            request.method = "-";
            request.path = "-";
            request.client = connection.client;
            try {
                if (!readHeader(connection, buffer, parser)) {
                    return;
                }
                const auto& head = parser.get();
                // Filled in before the checks, so that a refusal by checkHeader is logged with its
                // real method and path.
                request.method = std::string(head.method_string());
                request.path = pathOf(head.target());
                checkHeader(head);
                if (!parser.is_done()) {
                    // Such a client holds its body back until told to go on. It is told only after
                    // the header has passed, so a refused request does not have its body invited.
                    const auto expect = head.find(http::field::expect);
                    if (expect != head.end() &&
                        lowerCase(std::string(expect->value())) == "100-continue") {
                        beast::error_code error;
                        http::response<http::empty_body> go{http::status::continue_, 11};
                        http::write(connection.socket, go, error);
                    }
                    beast::error_code error;
                    http::read(connection.socket, buffer, parser, error);
                    // A chunked body declares no length up front, so its excess shows only while
                    // reading.
                    if (error == http::error::body_limit) {
                        throw Refused{413};
                    }
                    // The client has gone or was cut, so the connection ends with neither an
                    // answer nor a log entry. Errors left over after this are malformed bodies,
                    // such as a bad chunk size.
                    if (error == asio::error::eof || error == http::error::partial_message ||
                        error == http::error::end_of_stream || (error && cutOff(connection))) {
                        return;
                    }
                    if (error) {
                        throw Refused{400};
                    }
                }
            } catch (const Refused& refused) {
                // The connection is not kept, since after a refusal the start of the next request
                // in the byte stream is not known.
                const HttpResponse response = refusalFor(refused.status);
                if (write(connection, response, 11, false, false)) {
                    drain(connection);
                }
                if (logger) {
                    logger(request, response);
                }
                return;
            }
            // Lifts the request's deadline, which would otherwise cut the connection during a long
            // handler.
            arm(connection, kHandling);
            auto message = parser.release();
            for (const auto& field : message) {
                request.headers.emplace(std::string(field.name_string()),
                                        std::string(field.value()));
            }
            request.body = std::move(message.body());
            HttpResponse response;
            try {
                response = handler ? handler(request) : refusalFor(404);
            } catch (...) {
                // An exception leaving the thread's function would end the whole process, so it
                // becomes a 500 and the connection can go on.
                response = refusalFor(500);
            }
            // Reads stopping again after the handler, so an answer finished during a stop tells
            // the client that the connection ends.
            const bool keep = message.keep_alive() && !stopping;
            const bool written =
                write(connection, response, message.version(), keep, request.method == "HEAD");
            if (logger) {
                logger(request, response);
            }
            if (!written || !keep) {
                beast::error_code error;
                connection.socket.shutdown(tcp::socket::shutdown_both, error);
                return;
            }
        }
    }

    bool cutOff(Connection& connection) {
        std::lock_guard lock(mutex);
        return connection.cut;
    }

    void run(Connection& connection) {
        converse(connection);
        {
            std::lock_guard lock(mutex);
            // From here on the watchdog leaves this descriptor alone: it may be reused.
            connection.closed = true;
            beast::error_code error;
            connection.socket.close(error);
            // Entries are erased at zero, so the map does not keep every address ever seen.
            if (--perAddress[connection.client] == 0) {
                perAddress.erase(connection.client);
            }
            --active;
        }
        // Comes last because reap takes it as leave to join the thread and destroy the connection.
        connection.ended = true;
    }

    // Over a limit: told so at once, without waiting on the client.
    void turnAway(tcp::socket& socket) {
        beast::error_code error;
        // This runs on the accepting thread, where a blocking write to a slow client would hold up
        // all new connections.
        socket.non_blocking(true, error);
        HttpResponse response = refusalFor(503);
        http::response<http::string_body> message{http::status::service_unavailable, 11,
                                                  response.body};
        fill(message, response);
        message.prepare_payload();
        message.keep_alive(false);
        http::write(socket, message, error);
        socket.shutdown(tcp::socket::shutdown_send, error);
        std::array<char, 4096> scrap{};
        // Takes at most 16 times 4096, or 65536, bytes that have already arrived; with none
        // waiting the first read fails and ends the loop.
        for (int i = 0; i < 16 && !error; ++i) {
            socket.read_some(asio::buffer(scrap), error);
        }
        socket.close(error);
    }

    void reap() {
        std::list<std::unique_ptr<Connection>> ended;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->ended) {
                    // The iterator steps on before splice moves its node, which would otherwise
                    // carry the loop into the other list.
                    ended.splice(ended.end(), connections, it++);
                } else {
                    ++it;
                }
            }
        }
        for (auto& connection : ended) {
            // Joined outside the lock, since an ending thread must not hold up those that need it.
            // The join must come before ended is destroyed, as destroying a joinable thread ends
            // the process.
            connection->thread.join();
        }
    }

    void accept() {
        beast::error_code error;
        tcp::socket socket(io);
        // The acceptor is non-blocking, so if the client gave up after poll reported it, this
        // fails instead of waiting for another.
        acceptor.accept(socket, error);
        if (error) {
            return;
        }
        socket.non_blocking(false, error);
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) {
            return;
        }
        const std::string client = peer.address().to_string();
        Connection* connection = nullptr;
        {
            std::lock_guard lock(mutex);
            // With the defaults, a 33rd connection from one address is turned away even with 96 of
            // the 128 places free.
            if (active < limits.connections && perAddress[client] < limits.connectionsPerAddress) {
                ++active;
                ++perAddress[client];
                connections.push_back(std::make_unique<Connection>(std::move(socket), client));
                connection = connections.back().get();
            } else if (perAddress[client] == 0) {
                // Looking the address up has just made a zero entry; without this, refused peers
                // would fill the map.
                perAddress.erase(client);
            }
        }
        if (!connection) {
            turnAway(socket);
            return;
        }
        // Assigned after the entry is in the list. That works because accept and reap both run on
        // the serving thread, so reap cannot meet the entry half made.
        connection->thread = std::thread([this, connection] { run(*connection); });
    }
};

HttpServer::HttpServer(HttpLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() {
    // Does not wait for serve, which must have returned before the object is destroyed, since its
    // threads use the Impl.
    stop();
}

void HttpServer::setHandler(Handler handler) {
    impl_->handler = std::move(handler);
}

void HttpServer::setRefusal(Refusal refusal) {
    impl_->refusal = std::move(refusal);
}

void HttpServer::setLogger(Logger logger) {
    impl_->logger = std::move(logger);
}

int HttpServer::bind(const std::string& address, int port) {
    beast::error_code error;
    // Takes numeric addresses only; a host name is not looked up and gives -1.
    const auto ip = asio::ip::make_address(address, error);
    if (error) {
        return -1;
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (!error) {
        acceptor.non_blocking(true, error);
    }
    if (error) {
        acceptor.close(error);
        return -1;
    }
    // Asked of the socket rather than taken from the argument, as for port 0 the system makes the
    // choice.
    return acceptor.local_endpoint().port();
}

void HttpServer::serve() {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        // Set before the thread starts, or watch could find it false and return at once.
        impl.watching = true;
    }
    std::thread watchdog([&impl] { impl.watch(); });
    while (!impl.stopping) {
        pollfd listening{impl.acceptor.native_handle(), POLLIN, 0};
        // Waits at most 100 ms, so a stop is noticed and ended threads are joined even when nobody
        // connects.
        if (::poll(&listening, 1, 100) > 0) {
            impl.accept();
        }
        impl.reap();
    }
    beast::error_code error;
    impl.acceptor.close(error);
    // The watchdog keeps cutting what stops too slowly until the last connection has ended.
    for (bool left = true; left;) {
        impl.reap();
        {
            std::lock_guard lock(impl.mutex);
            // Entries leave the list only through reap, so an empty list means that every
            // connection thread is about to be or has been joined.
            left = !impl.connections.empty();
        }
        if (left) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    {
        std::lock_guard lock(impl.mutex);
        // Turned off only now, because a blocked connection needs the watchdog to end it.
        impl.watching = false;
    }
    impl.wake.notify_all();
    watchdog.join();
}

void HttpServer::stop() {
    // Nothing sets this back, so a stopped server cannot serve again.
    impl_->stopping = true;
    impl_->wake.notify_all();
}

} // namespace dravlin::serve
