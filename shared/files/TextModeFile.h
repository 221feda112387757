#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dravlin {

// The caption of the message box for a text file that cannot be opened.
inline constexpr const char* kFileErrorCaption = "Greska";

// "Problem pri otvaranju fajla: " and the path as given.
std::string fileOpenMessage(const std::string& path);

// Hands over a file piece by piece as a 249-byte line reader takes it from a text-mode stream:
// CR LF read as LF, each piece up to and including the next LF, or 249 bytes when the line is
// longer. Each piece is handed over as the text it makes, which ends at its first NUL byte (the
// piece's length in the file does not change). A read error ends the pieces where it happened.
// False, with onPiece never called, when the file cannot be opened.
bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece)>& onPiece);
// The same, telling each piece's line: counted from 1 by line ends, so the pieces of a long line
// share its number.
//
// The files are Windows-1250, the register's own bytes. A file saved as UTF-8 (what most editors
// write today) is recognised, by a UTF-8 byte-order mark or by being strict UTF-8 with letters
// beyond ASCII, and read as UTF-8: each line becomes Windows-1250 before it is cut into pieces, so
// "Čokolada" reaches the register as the letters it shows. A line of such a file holding a
// character Windows-1250 lacks (or, after a byte-order mark, bytes that are not UTF-8) is no
// piece: it goes to onRefused, in line order, with the reason in the user's words.
bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece, int line)>& onPiece,
                      const std::function<void(int line, std::string reason)>& onRefused = {});

} // namespace dravlin
