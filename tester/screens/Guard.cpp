/*
 * Runs register actions and turns the failures it catches into messages for the user. runGuarded
 * notes the sent count, calls the action and picks a message by exception type; a link failure
 * first goes through noteLinkFailure, whose answer chooses between the lost-device text and the
 * ordinary one. The messages are joined from fixed phrases, the error code, the cause if there is
 * one, and a closing line on what was sent.
 */
#include "Guard.h"

#include <exception>

namespace {

const QString kLead = QStringLiteral("Greska u komunikaciji sa kasom: ");
const QString kStopped = QStringLiteral("\nAkcija je prekinuta; ono sto je vec poslato ostaje.");
const QString kNothingSent = QStringLiteral("\nAkcija je prekinuta; kasi nije nista poslato.");

const QString& stoppedLine(bool sent) {
    return sent ? kStopped : kNothingSent;
}

} // namespace

// A form of the word "port" followed by the port's name when it has one.
QString ErrorPath::named(const char* word) const {
    // With the port name "COM1", "porta" becomes "porta COM1"; callers pass the word already in
    // the grammatical case their sentence needs.
    const QString text = QString::fromLatin1(word);
    return portName_.isEmpty() ? text : text + QLatin1Char(' ') + portName_;
}

// Returns a bare phrase with no code and no final full stop, because the describe functions put it
// in the middle of their own sentences. A code without a case of its own gets the general phrase,
// and the number added by the caller is then what tells such failures apart.
QString ErrorPath::whatFailed(int code) const {
    using namespace dravlin;
    switch (code) {
    case kErrorOpeningPort:
        // The port says why in the cause: missing, not a serial device, no permission, in use.
        return named("port") + QStringLiteral(" se ne moze otvoriti");
    case kErrorReadingSettings:
        return QStringLiteral("podesavanja ") + named("porta") +
               QStringLiteral(" se ne mogu procitati");
    case kErrorApplyingSettings:
        return named("port") + QStringLiteral(" ne prihvata podesavanja (brzina, format znaka)");
    // The two codes share one phrase; only the number in the brackets shows which of them it was.
    case kErrorReadingTimeout:
    case kErrorApplyingTimeout:
        return QStringLiteral("vreme cekanja na ") + named("portu") +
               QStringLiteral(" se ne moze podesiti");
    case kErrorWriting:
        return QStringLiteral("slanje na ") + named("port") +
               QStringLiteral(" nije uspelo (proverite kabl i port)");
    case kErrorReadingPort:
        return QStringLiteral("citanje sa ") + named("porta") +
               QStringLiteral(" nije uspelo (proverite kabl i port)");
    case kErrorTimeout:
        return QStringLiteral("kasa ne odgovara (isteklo je vreme cekanja; proverite da li je "
                              "kasa ukljucena i kabl prikljucen)");
    case kErrorSync:
        return QStringLiteral("odgovor kase ne pripada poslatoj komandi");
    case kErrorChecksum:
        return QStringLiteral("kontrolna suma odgovora kase je pogresna (smetnje na liniji?)");
    case kErrorNotConnected:
        return QStringLiteral("nema veze sa kasom: Konekcija > Povezi");
    default:
        return QStringLiteral("greska veze");
    }
}

namespace {

// What the system said where the failure was seen, on a line of its own; nothing when it said
// nothing.
QString causeLine(const dravlin::CommError& error) {
    // The text brings its own leading newline, so callers can append the result without checking
    // whether there is a cause.
    if (error.detail.empty()) {
        return {};
    }
    return QStringLiteral("\nUzrok: ") + QString::fromLocal8Bit(error.detail);
}

} // namespace

QString ErrorPath::describeFailure(const dravlin::CommError& error, bool sent) const {
    // arg is applied to the code's own literal before the pieces are joined. Applied to the whole
    // text, it could also replace a "%1" that happened to stand in the port name.
    return kLead + whatFailed(error.code) + QStringLiteral(" [kod %1].").arg(error.code) +
           causeLine(error) + stoppedLine(sent);
}

QString ErrorPath::describeConnectFailure(const dravlin::CommError& error) const {
    return QStringLiteral("Povezivanje sa kasom nije uspelo: ") + whatFailed(error.code) +
           QStringLiteral(" [kod %1].").arg(error.code) + causeLine(error) +
           QStringLiteral("\nProverite podesavanja (Konekcija > Podesavanja), pa pokusajte "
                          "ponovo.");
}

QString ErrorPath::describeCause(const dravlin::CommError& error) const {
    QString text = whatFailed(error.code) + QStringLiteral(" [kod %1]").arg(error.code);
    if (!error.detail.empty()) {
        // The detail is inserted last, so a percent sign inside it is not taken for a placeholder
        // by a later arg.
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(error.detail));
    }
    return text;
}

// Takes no sent flag, unlike its two siblings, and closes with kStopped every time.
QString describeFailure(const dravlin::ECRStringError& error) {
    return kLead +
           QStringLiteral("odgovor kase je prekratak ili nije stigao [kod %1].").arg(error.code) +
           kStopped;
}

QString describeFailure(const dravlin::TextFieldError& error, bool sent) {
    return QStringLiteral("Tekst nije poslat kasi: %1.")
               .arg(QString::fromStdString(error.message())) +
           stoppedLine(sent);
}

QString ErrorPath::describeLostDevice(const dravlin::CommError& error) const {
    return kLead + named("uredjaj") +
           QStringLiteral(" vise nije prikljucen (adapter je izvucen, ili je kasa iskljucena) "
                          "[kod %1]. Port je zatvoren; kada uredjaj bude prikljucen, povezite "
                          "se ponovo: Konekcija > Povezi.")
               .arg(error.code) +
           causeLine(error) + kStopped;
}

// The observer is told first, then the check is asked; either may be unset. Without a check the
// answer is false, which leads runGuarded to the ordinary failure message.
bool ErrorPath::noteLinkFailure(const dravlin::CommError& error) const {
    if (linkErrorObserver_) {
        linkErrorObserver_(error.code);
    }
    return lostDeviceCheck_ && lostDeviceCheck_();
}

bool runGuarded(Prompts& prompts, const ErrorPath& path, QWidget* owner,
                const std::function<void()>& action) {
    // Declared outside the try block, so the owner is still set while the handlers show their
    // messages and is put back only when the function returns.
    const Prompts::OwnerScope scope(prompts, owner);
    // Must be read before the action starts, since sentSince compares it with a fresh count when
    // the message is built. With 120 before and 120 after, nothing was sent; with 124 after,
    // something was.
    const std::optional<std::uint64_t> before = path.sentCount();
    // Unknown (no counter) counts as sent: the message must never deny what reached the register.
    const auto sentSince = [&] { return !before || path.sentCount() != before; };
    try {
        action();
        return true;
    } catch (const OperationStopped&) {
        // No message, but still false: ScreenContext::run closes the progress window on that
        // result.
        return false;
    } catch (const dravlin::CommError& error) {
        // When the device is lost, the sent count is not consulted: that message ends with
        // kStopped regardless.
        const bool lost = path.noteLinkFailure(error);
        prompts.showMessage(lost ? path.describeLostDevice(error)
                                 : path.describeFailure(error, sentSince()));
    } catch (const dravlin::ECRStringError& error) {
        prompts.showMessage(describeFailure(error));
    } catch (const dravlin::TextFieldError& error) {
        prompts.showMessage(describeFailure(error, sentSince()));
    } catch (const std::exception& error) {
        prompts.showMessage(
            QStringLiteral("Neocekivana greska: %1").arg(QString::fromLocal8Bit(error.what())) +
            kStopped);
    }
    return false;
}
