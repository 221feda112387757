// The frame scanner on any stream, fed in the chunks the input's separators mark.
// Input: line chunks separated by 0x1E; the same bytes are also fed whole.
#include "FrameScanner.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using dravlin::FrameScanner;

std::vector<FrameScanner::Piece> scan(const std::vector<std::string>& chunks) {
    FrameScanner scanner;
    std::vector<FrameScanner::Piece> pieces;
    for (const std::string& chunk : chunks) {
        for (auto& piece : scanner.feed(chunk)) {
            pieces.push_back(std::move(piece));
        }
    }
    for (auto& piece : scanner.finish()) {
        pieces.push_back(std::move(piece));
    }
    fuzz::require(scanner.held().empty());
    return pieces;
}

// Frames and frames given up, with the stray bytes between them as one run: how the stream was
// chunked must change nothing else.
std::vector<FrameScanner::Piece> merged(std::vector<FrameScanner::Piece> pieces) {
    std::vector<FrameScanner::Piece> out;
    for (auto& piece : pieces) {
        if (piece.kind == FrameScanner::Kind::Stray && !out.empty() &&
            out.back().kind == FrameScanner::Kind::Stray) {
            out.back().bytes += piece.bytes;
        } else {
            out.push_back(std::move(piece));
        }
    }
    return out;
}

bool beginsFrame(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1B && bytes[1] == 'P';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> chunks = fuzz::splitPieces(fuzz::asText(data, size));
    std::string whole;
    for (const std::string& chunk : chunks) {
        whole += chunk;
    }
    const std::vector<FrameScanner::Piece> pieces = merged(scan(chunks));
    fuzz::require(pieces == merged(scan({whole})));

    std::string again;
    for (const FrameScanner::Piece& piece : pieces) {
        again += piece.bytes;
        fuzz::require(!piece.bytes.empty());
        if (piece.kind == FrameScanner::Kind::Stray) {
            fuzz::require(piece.bytes.find("\x1BP") == std::string::npos);
            continue;
        }
        fuzz::require(beginsFrame(piece.bytes));
        fuzz::require(piece.bytes.size() <= FrameScanner::kMaxFrameBytes);
        // Only the last byte of a frame may be its end; a frame given up has none.
        const std::size_t end = piece.bytes.find('\\');
        fuzz::require(piece.kind == FrameScanner::Kind::Frame ? end == piece.bytes.size() - 1
                                                              : end == std::string::npos);
    }
    // Every byte comes out once, in order.
    fuzz::require(again == whole);
    return 0;
}
