#pragma once

#include <QTranslator>

class QCoreApplication;

// Qt's own texts that a user of the workbench meets (the standard buttons of a message box, the
// file dialog, a text field's context menu) in the programs' Serbian Latin. Debian ships no
// Serbian translation of Qt, so the few texts are kept here; any other text stays as Qt has it.
class QtTextsSerbian final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Puts the texts in front of Qt's for the whole program; they stay until it ends.
void installSerbianQtTexts(QCoreApplication& application);
