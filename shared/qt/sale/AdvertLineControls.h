#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string>

class QCheckBox;
class QLineEdit;

// The register keeps seven advertising lines, printed below a receipt, each with a double-size
// flag.
inline constexpr std::size_t kAdvertLineCount = 7;

struct AdvertLineTexts {
    std::array<QString, kAdvertLineCount> lines;
    std::array<bool, kAdvertLineCount> doubleSize{};
};

// The lines' edits and double-size boxes of an advertising screen, named alike in the forms of
// both programs.
class AdvertLineControls {
public:
    template <typename Form> static AdvertLineControls of(const Form& form) {
        return {{form.line1Edit, form.line2Edit, form.line3Edit, form.line4Edit, form.line5Edit,
                 form.line6Edit, form.line7Edit},
                {form.double1Check, form.double2Check, form.double3Check, form.double4Check,
                 form.double5Check, form.double6Check, form.double7Check}};
    }

    void takeOver(AdvertLineTexts& texts) const;
    // Showing is no user's edit: the controls say nothing of it.
    void show(const AdvertLineTexts& texts) const;

    std::array<QLineEdit*, kAdvertLineCount> edits{};
    std::array<QCheckBox*, kAdvertLineCount> checks{};
};

std::array<QString, kAdvertLineCount>
decodeAdvertLines(const std::array<std::string, kAdvertLineCount>& lines);
// The lines as the register takes them, sent exactly as entered.
// @throws dravlin::TextFieldError naming the first line ("reklamni red 3") it cannot carry
std::array<std::string, kAdvertLineCount>
encodeAdvertLines(const std::array<QString, kAdvertLineCount>& lines);
