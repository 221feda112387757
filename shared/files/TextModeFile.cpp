#include "TextModeFile.h"

#include "Cp1250Text.h"
#include "TextField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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

// A UTF-8 file's lines in Windows-1250; a line that cannot be is left empty and its reason kept by
// its number.
void utf8LinesToCp1250(std::string& text, std::map<int, std::string>& uncarried) {
    std::string bytes;
    bytes.reserve(text.size());
    int line = 1;
    for (std::size_t at = 0; at <= text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view utf8 = std::string_view(text).substr(at, end - at);
        if (const std::optional<Cp1250Refusal> refusal = cp1250RefusalOf(utf8)) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(refusal->byte));
            uncarried[line] = refusal->notUtf8
                                  ? std::string("tekst nije ispravan UTF-8 (bajt ") + byte + ")"
                                  : TextFieldError{"tekst", 0, refusal->character}.message();
        } else {
            bytes += *utf8ToCp1250(utf8);
        }
        if (end < text.size()) {
            bytes += '\n';
        }
        at = end + 1;
    }
    text = std::move(bytes);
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
                      const std::function<void(std::string_view piece, int line)>& onPiece,
                      const std::function<void(int line, std::string reason)>& onRefused) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    std::string text;
    const bool whole = readAll(file.get(), text);
    joinCrLf(text);
    std::map<int, std::string> uncarried;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool marked = std::string_view(text).starts_with(kByteOrderMark);
    if (marked) {
        text.erase(0, kByteOrderMark.size());
    }
    // Windows-1250 letters are single bytes from 0x80 up, which UTF-8 never leaves alone: text
    // beyond ASCII that is strict UTF-8 is not Windows-1250 in practice.
    if (marked || looksLikeUtf8(text)) {
        utf8LinesToCp1250(text, uncarried);
    }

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
        if (const auto refused = uncarried.find(line); refused != uncarried.end()) {
            if (onRefused) {
                onRefused(line, refused->second);
            }
        } else {
            onPiece(piece.substr(0, piece.find('\0')), line);
        }
        line += piece.back() == '\n' ? 1 : 0;
        at += length;
    }
    // A refused last line without a line end left no piece.
    for (auto refused = uncarried.lower_bound(line);
         onRefused && at >= all.size() && refused != uncarried.end(); ++refused) {
        onRefused(refused->first, refused->second);
    }
    return true;
}

} // namespace dravlin
