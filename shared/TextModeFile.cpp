#include "TextModeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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
// editor reads the same everywhere. A lone CR stays.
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

} // namespace

std::string fileOpenMessage(const std::string& path) {
    return "Problem pri otvaranju fajla: " + path;
}

bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece)>& onPiece) {
    return forEachTextPiece(path, [&onPiece](std::string_view piece, int) { onPiece(piece); });
}

bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece, int line)>& onPiece) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    std::string text;
    const bool whole = readAll(file.get(), text);
    joinCrLf(text);

    const std::string_view all(text);
    std::size_t at = 0;
    int line = 1;
    while (at < all.size()) {
        const std::size_t limit = std::min(all.size() - at, kPieceBytes);
        const void* lineEnd = std::memchr(all.data() + at, '\n', limit);
        const std::size_t length =
            lineEnd != nullptr ? static_cast<const char*>(lineEnd) - (all.data() + at) + 1 : limit;
        // A line reader that hits the error in mid-piece returns nothing for that piece.
        if (!whole && lineEnd == nullptr && length < kPieceBytes) {
            break;
        }
        // The piece becomes a text, and a text ends at its first NUL: the bytes after it never
        // reach a field, nor the register's line, which carries no NUL.
        const std::string_view piece = all.substr(at, length);
        onPiece(piece.substr(0, piece.find('\0')), line);
        line += piece.back() == '\n' ? 1 : 0;
        at += length;
    }
    return true;
}

} // namespace dravlin
