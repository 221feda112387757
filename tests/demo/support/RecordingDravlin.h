/*
 * An in-memory DravlinApi for tests, with no library or register behind it. An override that is
 * noted writes its entry name and arguments as text, hands that to note(), which appends it to
 * calls, and then answers from the public fields. A test therefore sets the fields first, drives
 * the code under test, and reads calls or callsOf() afterwards. The one failure field feeds both
 * the verdict of a sale, void, payment or subtotal and lastError(), so the two agree.
 */
#pragma once

#include "DravlinApi.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

// The Dravlin library as the screens see it, noting every call with its arguments in order, as
// "DravlinSellPLU(Kafa,24590,1500,1,0)"; what the reads answer is set by the test.
class RecordingDravlin final : public DravlinApi {
public:
    QStringList calls;
    std::string versionText = "DV recording";
    std::int32_t subtotal = 0;
    AdvertLines advert;
    bool advertOn = false;
    bool graphOn = false;
    // Set by a test: sales, voids and payments fail with it, and reads answer 0 beside it.
    LibraryError failure;

    bool connect(int port, int bitRate) override {
        note(QStringLiteral("DravlinConnect(%1,%2)").arg(port).arg(bitRate));
        return true;
    }
    std::uint8_t readOpStatus() override {
        note(QStringLiteral("DravlinGetOpStatus()"));
        // The same answer at every call, so a caller that polls sees no change between one call
        // and the next.
        return 0x40;
    }
    std::string readVersionText() override {
        note(QStringLiteral("DravlinDLLVersion()"));
        return versionText;
    }
    bool sellPlu(const std::string& name, std::int32_t price, std::int32_t quantity,
                 std::int32_t rate, std::int32_t unitCode) override {
        // Noted before the verdict, so a sale that fails still appears in calls. Each arg() fills
        // the lowest marker left, which makes the order of the chain the order of the arguments.
        note(QStringLiteral("DravlinSellPLU(%1,%2,%3,%4,%5)")
                 .arg(QString::fromLatin1(name))
                 .arg(price)
                 .arg(quantity)
                 .arg(rate)
                 .arg(unitCode));
        return failure.code == 0;
    }
    bool voidPlu(const std::string& name, std::int32_t price, std::int32_t quantity) override {
        note(QStringLiteral("DravlinStornoPLU(%1,%2,%3)")
                 .arg(QString::fromLatin1(name))
                 .arg(price)
                 .arg(quantity));
        return failure.code == 0;
    }
    std::int32_t readSubtotal() override {
        note(QStringLiteral("DravlinSubtotal()"));
        // A failed read gives 0, just as an untouched subtotal does; only lastError() tells the
        // two apart.
        return failure.code == 0 ? subtotal : 0;
    }
    bool pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) override {
        note(QStringLiteral("DravlinPay(%1,%2,%3)").arg(cash).arg(cheque).arg(card));
        return failure.code == 0;
    }
    // Not noted: it asks the library, not the register.
    LibraryError lastError() override { return failure; }
    AdvertLines readAdvertLines() override {
        note(QStringLiteral("DravlinAdvertRead()"));
        return advert;
    }
    // Texts come first, then the flags as 1 or 0, in the argument order of the C entry. The lines
    // are not stored in advert, so a later readAdvertLines() still answers what the test put
    // there.
    void writeAdvertLines(const AdvertLines& lines) override {
        QStringList arguments;
        for (const std::string& line : lines.lines) {
            arguments.append(QString::fromLatin1(line));
        }
        for (bool wide : lines.doubleSize) {
            arguments.append(QString::number(wide ? 1 : 0));
        }
        note(QStringLiteral("DravlinAdvertSet(%1)").arg(arguments.join(',')));
    }
    bool isAdvertOn() override {
        note(QStringLiteral("DravlinIsAdvertOn()"));
        return advertOn;
    }
    bool isGraphOn() override {
        note(QStringLiteral("DravlinIsGraphOn()"));
        return graphOn;
    }
    // Leaves advertOn as it is: isAdvertOn() goes on answering the test's value after a switch.
    void switchAdvert(bool on) override {
        note(QStringLiteral("DravlinAdvertOn(%1)").arg(on ? 1 : 0));
    }
    void switchGraphics(bool on) override {
        note(QStringLiteral("DravlinGraphicsOn(%1)").arg(on ? 1 : 0));
    }
    void sendLogoRow(int row, const std::string& rowText) override {
        note(
            QStringLiteral("DravlinSetGraphics(%1,%2)").arg(row).arg(QString::fromLatin1(rowText)));
    }
    void confirmLogo(int rows) override {
        note(QStringLiteral("DravlinGraphicsConfirm(%1)").arg(rows));
    }

    // The calls whose entry name is this one, in order.
    QStringList callsOf(const QString& entry) const {
        // The anchor and the opening bracket make the whole name count: "DravlinAdvert" finds
        // nothing, though DravlinAdvertOn, DravlinAdvertRead and DravlinAdvertSet begin with it.
        return calls.filter(QRegularExpression(QStringLiteral("^%1\\(").arg(entry)));
    }

private:
    void note(const QString& call) { calls.append(call); }
};
