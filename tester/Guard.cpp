/*
 * Runs an action for the screens and turns what it throws into a message and a false result. The
 * exception's type picks the describeFailure overload, and both overloads put the cause between
 * the same lead and closing line, with the error code kept in the text.
 */
#include "Guard.h"

#include <exception>

namespace {

const QString kLead = QStringLiteral("Greska u komunikaciji sa kasom: ");
const QString kStopped = QStringLiteral("\nAkcija je prekinuta; ono sto je vec poslato ostaje.");

// A code without a case still gets a general wording, and describeFailure adds its number, so the
// user can report it.
QString whatFailed(int code) {
    using namespace dravlin;
    switch (code) {
    case kErrorOpeningPort:
        return QStringLiteral(
            "port se ne moze otvoriti (ne postoji, ili ga koristi drugi program)");
    case kErrorReadingSettings:
        return QStringLiteral("podesavanja porta se ne mogu procitati");
    case kErrorApplyingSettings:
        return QStringLiteral("port ne prihvata podesavanja (brzina, format znaka)");
    // Both timeout codes share one text; only the number in brackets tells them apart.
    case kErrorReadingTimeout:
    case kErrorApplyingTimeout:
        return QStringLiteral("vreme cekanja na portu se ne moze podesiti");
    case kErrorWriting:
        return QStringLiteral("slanje na port nije uspelo (proverite kabl i port)");
    case kErrorTimeout:
        return QStringLiteral("kasa ne odgovara (isteklo je vreme cekanja; proverite da li je "
                              "kasa ukljucena i kabl prikljucen)");
    case kErrorSync:
        return QStringLiteral("odgovor kase ne pripada poslatoj komandi");
    case kErrorChecksum:
        return QStringLiteral("kontrolna suma odgovora kase je pogresna (smetnje na liniji?)");
    default:
        return QStringLiteral("greska veze");
    }
}

} // namespace

QString describeFailure(const dravlin::CommError& error) {
    return kLead + whatFailed(error.code) + QStringLiteral(" [kod %1].").arg(error.code) + kStopped;
}

QString describeFailure(const dravlin::ECRStringError& error) {
    return kLead +
           QStringLiteral("odgovor kase je prekratak ili nije stigao [kod %1].").arg(error.code) +
           kStopped;
}

bool runGuarded(Prompts& prompts, QWidget* owner, const std::function<void()>& action) {
    // Declared outside the try block so that it still holds while the handlers below show their
    // messages.
    const Prompts::OwnerScope scope(prompts, owner);
    try {
        action();
        return true;
    } catch (const OperationStopped&) {
        // No message here: LongOperation::onProgress has already reported the stop before throwing
        // this.
        return false;
    } catch (const dravlin::CommError& error) {
        prompts.showMessage(describeFailure(error));
    } catch (const dravlin::ECRStringError& error) {
        // The general handler must stay below the specific ones, since the first handler that
        // matches wins.
        prompts.showMessage(describeFailure(error));
    } catch (const std::exception& error) {
        prompts.showMessage(
            QStringLiteral("Neocekivana greska: %1").arg(QString::fromLocal8Bit(error.what())) +
            kStopped);
    }
    return false;
}
