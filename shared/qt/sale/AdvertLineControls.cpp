/*
 * Moves the advertising lines between the screen's controls, the text struct and the register's
 * bytes. takeOver reads the controls and show fills them, while the two free functions convert the
 * texts from and to Windows-1250. The same index means the same line in each array.
 */
#include "AdvertLineControls.h"

#include "Cp1250.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

void AdvertLineControls::takeOver(AdvertLineTexts& texts) const {
    for (std::size_t i = 0; i < kAdvertLineCount; ++i) {
        texts.lines[i] = edits[i]->text();
        texts.doubleSize[i] = checks[i]->isChecked();
    }
}

void AdvertLineControls::show(const AdvertLineTexts& texts) const {
    for (std::size_t i = 0; i < kAdvertLineCount; ++i) {
        // Both blockers last to the end of the pass, so they cover the two setters below.
        const QSignalBlocker editBlocker(edits[i]);
        const QSignalBlocker checkBlocker(checks[i]);
        edits[i]->setText(texts.lines[i]);
        checks[i]->setChecked(texts.doubleSize[i]);
    }
}

std::array<QString, kAdvertLineCount>
decodeAdvertLines(const std::array<std::string, kAdvertLineCount>& lines) {
    std::array<QString, kAdvertLineCount> texts;
    for (std::size_t i = 0; i < kAdvertLineCount; ++i) {
        texts[i] = decodeCp1250(lines[i]);
    }
    return texts;
}

std::array<std::string, kAdvertLineCount>
encodeAdvertLines(const std::array<QString, kAdvertLineCount>& lines) {
    std::array<std::string, kAdvertLineCount> bytes;
    for (std::size_t i = 0; i < kAdvertLineCount; ++i) {
        // Index 2 is named "reklamni red 3". An exception leaves before the return, so the caller
        // gets all the lines or none.
        bytes[i] = encodeCp1250(lines[i], "reklamni red " + std::to_string(i + 1));
    }
    return bytes;
}
