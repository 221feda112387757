/*
 * Answers Qt's requests for its own interface texts from a fixed Serbian table. Once installed,
 * the translator is asked by Qt with a context and a source text, and translate searches the table
 * for that pair. A null answer sends Qt on to the translators installed earlier and at last to the
 * source text itself.
 */
#include "QtTextsSerbian.h"

#include <QCoreApplication>

#include <string_view>

namespace {

// Context and source together are the key, since one text can need two translations: "Open" is
// "Otvori" on a button but "Otvaranje fajla" in QFileDialog.
struct QtText {
    // A view compares characters; two plain C strings would compare their addresses and miss.
    std::string_view context;
    std::string_view source;
    // Keep to plain ASCII: translate reads it as Latin-1, one character per byte, so a UTF-8
    // letter with a caron would show as two wrong characters.
    const char* serbian;
};

// Each text as Qt 6 writes it in its own sources, context first.
constexpr QtText kTexts[] = {
    {"QPlatformTheme", "OK", "U redu"},
    {"QPlatformTheme", "Save", "Sacuvaj"},
    {"QPlatformTheme", "Save All", "Sacuvaj sve"},
    {"QPlatformTheme", "Open", "Otvori"},
    {"QPlatformTheme", "&Yes", "&Da"},
    {"QPlatformTheme", "Yes to &All", "Da za &sve"},
    {"QPlatformTheme", "&No", "&Ne"},
    {"QPlatformTheme", "N&o to All", "N&e za sve"},
    {"QPlatformTheme", "Abort", "Odustani"},
    {"QPlatformTheme", "Retry", "Pokusaj ponovo"},
    {"QPlatformTheme", "Ignore", "Zanemari"},
    {"QPlatformTheme", "Close", "Zatvori"},
    {"QPlatformTheme", "Cancel", "Otkazi"},
    {"QPlatformTheme", "Discard", "Odbaci"},
    {"QPlatformTheme", "Help", "Pomoc"},
    {"QPlatformTheme", "Apply", "Primeni"},
    {"QPlatformTheme", "Reset", "Vrati"},
    {"QPlatformTheme", "Restore Defaults", "Podrazumevano"},
    {"QMessageBox", "Show Details...", "Detalji..."},
    {"QMessageBox", "Hide Details...", "Sakrij detalje..."},
    {"QFileDialog", "Look in:", "Fascikla:"},
    {"QFileDialog", "File &name:", "&Ime fajla:"},
    {"QFileDialog", "Files of type:", "Vrsta fajlova:"},
    {"QFileDialog", "&Open", "&Otvori"},
    {"QFileDialog", "&Save", "&Sacuvaj"},
    {"QFileDialog", "&Choose", "&Izaberi"},
    {"QFileDialog", "Cancel", "Otkazi"},
    {"QFileDialog", "Open", "Otvaranje fajla"},
    {"QFileDialog", "Save As", "Cuvanje fajla"},
    {"QFileDialog", "Back", "Nazad"},
    {"QFileDialog", "Forward", "Napred"},
    {"QFileDialog", "Parent Directory", "Fascikla iznad"},
    {"QFileDialog", "Create New Folder", "Nova fascikla"},
    {"QFileDialog", "List View", "Spisak"},
    {"QFileDialog", "Detail View", "Detalji"},
    {"QFileDialog", "All Files (*)", "Svi fajlovi (*)"},
    {"QFileDialog", "Directory:", "Fascikla:"},
    {"QFileDialog", "New Folder", "Nova fascikla"},
    {"QFileDialog", "&New Folder", "&Nova fascikla"},
    {"QFileDialog", "&Rename", "&Preimenuj"},
    {"QFileDialog", "&Delete", "O&brisi"},
    {"QFileDialog", "Show &hidden files", "Prikazi &skrivene fajlove"},
    {"QFileDialog", "Recent Places", "Skorasnja mesta"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 vec postoji.\nDa li zelite da ga zamenite?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?",
     "Da li ste sigurni da zelite da obrisete '%1'?"},
    {"QFileSystemModel", "Name", "Ime"},
    {"QFileSystemModel", "Size", "Velicina"},
    {"QFileSystemModel", "Type", "Vrsta"},
    {"QFileSystemModel", "Date Modified", "Izmenjen"},
    {"QFileSystemModel", "Computer", "Racunar"},
    {"QLineEdit", "&Undo", "&Opozovi"},
    {"QLineEdit", "&Redo", "&Ponovi"},
    {"QLineEdit", "Cu&t", "Ise&ci"},
    {"QLineEdit", "&Copy", "&Kopiraj"},
    {"QLineEdit", "&Paste", "&Nalepi"},
    {"QLineEdit", "Delete", "Obrisi"},
    {"QLineEdit", "Select All", "Izaberi sve"},
};

} // namespace

QString QtTextsSerbian::translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const {
    // The comparisons below build a string_view from each pointer, which is undefined for null.
    if (context == nullptr || sourceText == nullptr) {
        return {};
    }
    // The match is exact, mnemonic included: "&Open" and "Open" are separate entries. Placeholders
    // such as %1 must survive in the Serbian text, because Qt fills them in after translation.
    for (const QtText& text : kTexts) {
        if (text.context == context && text.source == sourceText) {
            return QString::fromLatin1(text.serbian);
        }
    }
    // A null string, not an empty one: Qt would take an empty string as the translation and show
    // nothing.
    return {};
}

// Qt asks the translator installed last first, so these texts win over any installed before this
// call.
void installSerbianQtTexts(QCoreApplication& application) {
    // Parented to the application: installed for as long as it lives.
    QCoreApplication::installTranslator(new QtTextsSerbian(&application));
}
