// The advertising lines below receipts, the logo above them, and their two print switches.
#include "Dravlin.h"

#include "CopyText.h"
#include "EntryGuard.h"

#include <array>
#include <cstring>
#include <string>

using namespace dravlin;
using namespace dravlin::driver;

// DravlinSetGraphics checks its input against the public header's sizes, so the build stops if
// they ever differ from the engine's.
static_assert(DRAVLIN_LOGO_ROW_CHARS == DeviceCommands::kLogoRowChars);
static_assert(DRAVLIN_LOGO_MAX_ROWS == DeviceCommands::kMaxLogoRows);

namespace {

// Reads one print switch into *on, which holds 0 unless the register says 1.
template <typename Read> int readSwitch(unsigned char* on, Read read) noexcept {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        // The null check must come first, since the next line writes through the pointer.
        requireArguments({on});
        *on = 0;
        EcrSession& session = state.session();
        const std::int32_t value = read(session);
        // The value counts only once the register has accepted the read; a refusal leaves here
        // with *on still 0.
        requireAccepted(session);
        *on = value != 0 ? 1 : 0;
        return DRAVLIN_DONE;
    });
}

} // namespace

int DravlinAdvertRead(char* line1, char* line2, char* line3, char* line4, char* line5, char* line6,
                      char* line7, unsigned char* flag1, unsigned char* flag2, unsigned char* flag3,
                      unsigned char* flag4, unsigned char* flag5, unsigned char* flag6,
                      unsigned char* flag7) {
    // The fourteen C parameters become two arrays, so that index i pairs a line's buffer with its
    // flag.
    const std::array<char*, 7> lines{line1, line2, line3, line4, line5, line6, line7};
    const std::array<unsigned char*, 7> flags{flag1, flag2, flag3, flag4, flag5, flag6, flag7};
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        // A caller may show the buffers whatever the result, so they never keep old contents.
        bool allGiven = true;
        // Runs before the session is asked for, so a call without a connection also leaves empty
        // lines and zero flags. A null pointer is skipped here and refused only after the loop:
        // with line3 alone null, the other thirteen are still cleared.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != nullptr) {
                lines[i][0] = '\0';
            }
            if (flags[i] != nullptr) {
                *flags[i] = 0;
            }
            allGiven = allGiven && lines[i] != nullptr && flags[i] != nullptr;
        }
        if (!allGiven) {
            throw DriverFailure{DRAVLIN_ERROR_BAD_ARGUMENT};
        }
        // The answer is read into locals, so a failure part-way or a refusal leaves the caller's
        // buffers as cleared above.
        std::array<std::string, 7> texts;
        std::array<bool, 7> doubleSize{};
        EcrSession& session = state.session();
        session.readAdvertLines(texts, doubleSize);
        requireAccepted(session);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A cut line is no failure here, so copyText's result is ignored: of a 60-character
            // text the first 49 are kept, then the NUL.
            copyText(texts[i], lines[i], DRAVLIN_ADVERT_LINE_SIZE);
            *flags[i] = doubleSize[i] ? 1 : 0;
        }
        return DRAVLIN_DONE;
    });
}

int DravlinAdvertSet(const char* line1, const char* line2, const char* line3, const char* line4,
                     const char* line5, const char* line6, const char* line7, unsigned char flag1,
                     unsigned char flag2, unsigned char flag3, unsigned char flag4,
                     unsigned char flag5, unsigned char flag6, unsigned char flag7) {
    // The texts are listed so that a null among them is refused before the body runs, because a
    // std::string must not be built from a null pointer.
    return runCommand({line1, line2, line3, line4, line5, line6, line7}, [&](EcrSession& session) {
        const std::array<std::string, 7> lines{line1, line2, line3, line4, line5, line6, line7};
        // Any nonzero byte counts as on, so a flag of 2 is written just as 1 is.
        const std::array<bool, 7> doubleSize{flag1 != 0, flag2 != 0, flag3 != 0, flag4 != 0,
                                             flag5 != 0, flag6 != 0, flag7 != 0};
        session.writeAdvertLines(lines, doubleSize);
    });
}

int DravlinIsAdvertOn(unsigned char* on) {
    return readSwitch(on, [](EcrSession& session) { return session.readAdvertEnabled(); });
}

int DravlinIsGraphOn(unsigned char* on) {
    return readSwitch(on, [](EcrSession& session) { return session.readLogoEnabled(); });
}

int DravlinAdvertOn(unsigned char on) {
    return runCommand({}, [&](EcrSession& session) { session.setAdvertEnabled(on != 0); });
}

int DravlinGraphicsOn(unsigned char on) {
    return runCommand({}, [&](EcrSession& session) { session.setLogoEnabled(on != 0); });
}

int DravlinSetGraphics(int row, const char* rowText) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        // Null is refused before strnlen reads the text. That call looks at 91 characters at most,
        // one past a full row, which is enough to tell a longer text from one of exactly 90.
        requireArguments({rowText});
        // The engine silently sends nothing for these, which would pass for success.
        if (row < 0 || row >= DRAVLIN_LOGO_MAX_ROWS ||
            strnlen(rowText, DRAVLIN_LOGO_ROW_CHARS + 1) != DRAVLIN_LOGO_ROW_CHARS) {
            throw DriverFailure{DRAVLIN_ERROR_BAD_ARGUMENT};
        }
        EcrSession& session = state.session();
        session.sendLogoRow(row, rowText);
        requireAccepted(session);
        return DRAVLIN_DONE;
    });
}

// The argument is a count, not the last index: after sending rows 0 to 12, pass 13.
int DravlinGraphicsConfirm(int rows) {
    return runCommand({}, [&](EcrSession& session) { session.closeLogo(rows); });
}
