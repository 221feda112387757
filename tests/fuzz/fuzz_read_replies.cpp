// Every read command's reply parser, on the scripted register of the engine tests.
// Input: one byte that picks the read, then the reply payloads the register gives, one per
// request, parted by RS (0x1E). When they run out the register answers with a reply that breaks
// the echo rules, which ends any walk or memory read.
#include "EcrSession.h"
#include "Errors.h"
#include "FuzzInput.h"
#include "ScriptedRegister.h"
#include "TextField.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void runRead(int which, dravlin::EcrSession& session) {
    switch (which) {
    case 0:
        session.readClock();
        break;
    case 1: {
        std::array<std::int32_t, 9> rates{};
        session.readTaxRates(rates);
        break;
    }
    case 2: {
        std::array<std::string, 5> lines;
        std::array<bool, 5> doubleSize{};
        session.readHeader(lines, doubleSize);
        break;
    }
    case 3: {
        std::array<std::string, 7> lines;
        std::array<bool, 7> doubleSize{};
        session.readAdvertLines(lines, doubleSize);
        break;
    }
    case 4: {
        std::array<std::string, 13> totals;
        session.readTotalizers(totals);
        break;
    }
    case 5:
        session.subtotal();
        break;
    case 6:
        session.readArticle("Hleb", dravlin::ArticleCommands::kReadNext);
        break;
    case 7:
        session.readAllArticles();
        // A walk that returns reached the last article or stopped at the register's refusal.
        fuzz::require(session.articlesComplete() || dravlin::processLastStatus() != 0);
        break;
    case 8:
        session.readLogoEnabled();
        break;
    case 9:
        session.readAdvertEnabled();
        break;
    case 10:
        session.memoryAreaSize(1);
        break;
    default: {
        std::int32_t size = 0;
        const auto bytes = session.readMemoryArea(2, size);
        fuzz::require(bytes.size() == static_cast<std::size_t>(size > 0 ? size : 0));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int which = data[0] % 12;
    const auto replies = fuzz::splitPieces(fuzz::asText(data + 1, size - 1));

    ScriptedRegister reg;
    reg.link.open();
    std::size_t next = 0;
    reg.answer = [&](const std::string&) {
        return next < replies.size() ? replies[next++] : std::string("??");
    };
    try {
        runRead(which, reg.session);
    } catch (const dravlin::CommError& e) {
        fuzz::require(e.code == dravlin::kErrorTimeout || e.code == dravlin::kErrorSync ||
                      e.code == dravlin::kErrorChecksum);
    } catch (const dravlin::ECRStringError&) {
    } catch (const dravlin::TextFieldError& e) {
        // Only a walk sends back a text it was given: a name the frame cannot carry ends it.
        fuzz::require(which == 7 && e.field == "naziv artikla");
    }
    // The articles a walk kept are the ones it was given, no more.
    fuzz::require(reg.session.articles().size() <= replies.size());
    return 0;
}
