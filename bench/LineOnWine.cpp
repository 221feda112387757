// The line benchmark's generator and walk on the Windows port, run under Wine against dravlin-sim
// paced at 19200 baud on COM1: wall time over the time the bytes that crossed need on the wire,
// the figure bench/run.sh gives for the POSIX port. Wine's own layer is part of it.
//
// line_on_wine [ARTICLES] (default 300)
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace dravlin;

namespace {

constexpr int kBaud = 19200;

// The port as the session sees it, counting every byte both ways.
class CountingLink final : public SerialLink {
public:
    explicit CountingLink(SerialLink& inner) : inner_(inner) {}

    bool open() override { return inner_.open(); }
    bool close() override { return inner_.close(); }
    bool write(const std::string& text) override {
        bytes += static_cast<std::int64_t>(text.size());
        return inner_.write(text);
    }
    bool deviceLost() const override { return inner_.deviceLost(); }

    std::int64_t bytes = 0;

protected:
    std::string readAvailable(int waitMs) override {
        std::string got = readAvailableOf(inner_, waitMs);
        bytes += static_cast<std::int64_t>(got.size());
        return got;
    }

private:
    SerialLink& inner_;
};

template <typename Job> void measure(const char* name, CountingLink& link, Job job) {
    const std::int64_t before = link.bytes;
    const auto start = std::chrono::steady_clock::now();
    job();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t bytes = link.bytes - before;
    const double wire = static_cast<double>(bytes) * 10 / kBaud;
    std::printf("%-9s %8lld bytes %8.2f s on the wire %8.2f s wall  ratio %.2f\n", name,
                static_cast<long long>(bytes), wire, seconds, seconds / wire);
}

} // namespace

int main(int argc, char** argv) {
    const int articles = argc > 1 ? std::atoi(argv[1]) : 300;
    try {
        ComPort port(PortSettings(1, kBaud, port::kEightDataBits, port::kNoParity,
                                  port::kOneStopBit, port::kNoHandshake, port::kDtrOff));
        CountingLink link(port);
        link.open();
        EcrSession session(&link);
        if (session.logOn() == 0) {
            std::fprintf(stderr, "dravlin-sim did not answer the log-on\n");
            return 1;
        }
        int refused = 0;
        measure("generator", link, [&] {
            session.deleteAllArticles();
            // As the article screen's load test sends them.
            for (int number = 2; number < 2 + articles; ++number) {
                ArticleRecord article;
                article.name = "Artikal" + std::to_string(number);
                article.price = number * 100;
                article.taxRate = 3;
                article.unit = 2;
                session.writeArticle(article);
                refused += session.lastStatus() != 0 ? 1 : 0;
            }
        });
        measure("walk", link, [&] { session.readAllArticles(); });
        if (refused != 0 || session.articles().size() != static_cast<std::size_t>(articles)) {
            std::fprintf(stderr, "%d refused, %zu walked of %d\n", refused,
                         session.articles().size(), articles);
            return 1;
        }
    } catch (const CommError& error) {
        std::fprintf(stderr, "link error %d: %s\n", error.code, error.detail.c_str());
        return 1;
    }
    return 0;
}
