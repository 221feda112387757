/*
 * Turns numeric codes into display text, with one table for link errors and another for register
 * statuses. Link codes run without gaps, so their array is written out by position. Status codes
 * are sparse, so a list of code and text pairs is spread at compile time over a full table with a
 * slot for each code from 0 to 255. Both lookups check the range first and return pointers to
 * string literals, which the caller must not free.
 */
#include "Errors.h"

#include <array>

namespace dravlin {

namespace {

// The position is the code, so entries must stay in step with LinkErrorCode: kErrorTimeout is 10
// and the eleventh text is "Timeout error". A text left out would shift those after it and leave a
// null pointer in the last slot.
constexpr std::array<const char*, kLinkErrorCount> kLinkErrorTexts = {
    "OK",
    "Error opening port",
    "Error reading port settings",
    "Error aplying port settings",
    "Error reading port timeout",
    "Error aplying port timeout",
    "Error reading port mask",
    "Error aplying port mask",
    "Error writing to port",
    "Error reading from port",
    "Timeout error",
    "Invalid parameter for ECR",
    "Name is not globally unique",
    "Invalid system parameter",
    "Could not create thread",
    "General fault!",
    "Sync Error!",
    "Invalid Command!",
    "Wrong checksum!",
    "Error opening file!",
    "Not connected",
};

struct NamedStatus {
    int code;
    const char* text;
};

// Order is free, but a code listed twice would keep the later text. The literal for 35 is split
// after \xB1 because a hex escape takes in all the hex digits that follow, and would swallow the 1
// of "1 sata".
constexpr NamedStatus kNamedStatuses[] = {
    {0, "Operacija je uspesna"},
    {1, "Operacija nije dozvoljena u fiskalnom sistemu"},
    {2, "Greska u kontrolnoj sumi"},
    {3, "Pogresan br. parametara"},
    {4, "Pogresan parametar"},
    {5, "Grska u satu RTC"},
    {6, "Fatalna greska u fiskalnom modulu"},
    {7, "Operacija nije dozvoljena u nefiskalnom modu"},
    {8, "Brojaci nisu anulirani"},
    {9, "Uredjaj je u modu SAMO-CITANJE"},
    {10, "Podignut je poklopac"},
    {11, "Podignuta je poluga u stamparskom mehanizmu"},
    {12, "Nema papira (trake)"},
    {13, "Greska u mehanizmu za stampanje"},
    {14, "Greska u mehanizmu za stampanje ili je ispraznjena baterija"},
    {15, "Slabi akumulator"},
    {20, "Izabran je nepostojeci artikal"},
    {27, "Korisnik nije potvrdio IBFM"},
    {30, "Statistike zapisa nisu anulirane"},
    {31, "Pokusaj brisanja poslednjeg artikla u bazi"},
    {32, "Pogresan datum i vreme"},
    {33, "Datum je raniji od datuma u fiskalnom modulu"},
    {34, "Stampano je posle izvestaja"},
    {35, "Pogresan smer promene vremena (\xB1"
         "1 sata)"},
    {42, "Blokada nakon greske fiskalnog modula"},
    {53, "Prekoraceni PLU brojaci"},
    {54, "Pogresni PLU podaci(poreska stopa,jedinica mere)"},
    {56, "Previse linija na racunu"},
    {57, "Transakcija ukljucena"},
    {58, "Transakcija iskljucena"},
    {59, "Greska zatvaranja racuna"},
    {60, "Prekoracena je vrednost na racunu (prevelika ili premala)"},
    {61, "Kolicina premala"},
    {62, "Format kolicine je pogresan"},
    {64, "Brojaci su prepuni"},
    {65, "Greska prametara storniranja"},
    {70, "Poreska stopa nije aktivna"},
    {80, "Pogresan datum ili brojevi dnevnih izv.u periodicnom izvestaju"},
    {84, "Nema izvestaja u datom periodu"},
    {85, "Nema IBFM-a"},
    {86, "Test izdrzljivosti nije izvrsen"},
    {87, "Finalni test nije izvrsen"},
    {92, "Datum u kasi je raniji nego datum u fiskalnom modulu"},
    {93, "Programiranje vec uvedene stope"},
    {94, "Pogrsne poreske stope"},
    {95, "Veci broj promene stopa nego sto je dozvoljeno"},
    {100, "Nema naslova"},
    {101, "Greska u programiranju naslova"},
    {102, "Greska u izradi dnevnog izvestaja"},
    {103, "Neispravna nuzina PIB-a"},
    {110, "Greska u dodavanju zapisa u bazu podataka"},
    {112, "Neispravno ime proizvoda"},
    {113, "Nije jedinstven naziv"},
    {114, "Neispravna cena (nula ili prevelika)"},
    {115, "Neispravna jedinica mere"},
    {116, "Pogresna poreska stopa"},
    {125, "Greska pri dodavanju zapisa u bazu podataka"},
    {130, "Pogresna linija u bajtima"},
    {131, "Pogresan tip grafike"},
    {132, "Pogresan broj linija"},
    {133, "Pogresan br.linije"},
    {134, "Pogrsna duzina podataka"},
    {135, "Graficki podatak je izvan opsega 0-9, A-F."},
    {140, "Isti autorizacioni kod"},
    {141, "Pogresan autorizacioni kod"},
    {142, "Nije unet kod za autorizaciju"},
    {150, "Zaglavlje u memoriji je osteceno"},
    {151, "Konfiguracioni podaci su osteceni"},
    {152, "Baza podataka je ostecena"},
    {156, "Pogresan datum ili prekinuto potvrdjivanje (pre izvestaja)"},
    {254, "Funkcija nije dozvoljena"},
    {255, "Funkcija nije dostupna"},
};

constexpr std::array<const char*, kStatusCount> buildStatusTable() {
    std::array<const char*, kStatusCount> table{};
    for (auto& entry : table) {
        entry = "???";
    }
    for (const auto& named : kNamedStatuses) {
        // Runs during constant evaluation, so a code outside the table stops the build rather than
        // writing out of bounds.
        table[static_cast<std::size_t>(named.code)] = named.text;
    }
    return table;
}

constexpr auto kStatusTexts = buildStatusTable();

} // namespace

const char* linkErrorText(int code) {
    if (code < 0 || code >= kLinkErrorCount) {
        return "???";
    }
    return kLinkErrorTexts[static_cast<std::size_t>(code)];
}

const char* statusText(int code) {
    if (code < 0 || code >= kStatusCount) {
        return "???";
    }
    return kStatusTexts[static_cast<std::size_t>(code)];
}

} // namespace dravlin
