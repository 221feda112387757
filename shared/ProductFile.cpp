#include "ProductFile.h"

#include "Amount.h"
#include "Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace dravlin {

namespace {

// The line reader's buffer holds 249 bytes and the terminating zero.
constexpr std::size_t kPieceBytes = 249;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// True when the whole file came in; false when a read error cut it short.
bool readAll(std::FILE* file, std::string& text) {
    char buffer[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return std::ferror(file) == 0;
}

// What a text-mode stream does on Windows, done here on every platform so that a file from any
// editor gives the same products everywhere. A lone CR stays.
void joinCrLf(std::string& text) {
    std::size_t out = text.find("\r\n");
    if (out == std::string::npos) {
        return;
    }
    for (std::size_t in = out; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n') {
            continue;
        }
        text[out++] = text[in];
    }
    text.resize(out);
}

// popField on a view, so a line is not copied again for every field it gives.
std::string_view takeField(std::string_view& rest) {
    const auto end = rest.find('\t');
    std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

ProductRecord recordFrom(std::string_view line) {
    ProductRecord record;
    record.name = takeField(line);
    record.barcode = takeField(line);
    record.price = parseAmount(std::string(takeField(line)), 2);
    record.rate = readNumber(std::string(takeField(line)));
    return record;
}

} // namespace

bool loadProductFile(std::vector<ProductRecord>& products, const std::string& path) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    products.clear();
    std::string text;
    const bool whole = readAll(file.get(), text);
    joinCrLf(text);
    products.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);

    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t limit = std::min(text.size() - at, kPieceBytes);
        const void* lineEnd = std::memchr(text.data() + at, '\n', limit);
        const std::size_t length =
            lineEnd != nullptr ? static_cast<const char*>(lineEnd) - (text.data() + at) + 1 : limit;
        // A line reader that hits the error in mid-piece returns nothing for that piece.
        if (!whole && lineEnd == nullptr && length < kPieceBytes) {
            break;
        }
        products.push_back(recordFrom(std::string_view(text).substr(at, length)));
        at += length;
    }
    return true;
}

std::string productFileOpenMessage(const std::string& path) {
    return "Problem pri otvaranju fajla: " + path;
}

const ProductRecord* findProductByBarcode(const std::vector<ProductRecord>& products,
                                          const std::string& barcode) {
    const auto found =
        std::find_if(products.begin(), products.end(),
                     [&barcode](const ProductRecord& p) { return p.barcode == barcode; });
    return found == products.end() ? nullptr : &*found;
}

} // namespace dravlin
