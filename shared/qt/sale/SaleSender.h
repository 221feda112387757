#pragma once

#include "SaleRules.h"
#include "TextField.h"

#include <cstdint>

// How a sale screen reaches the register: through the driver library in the demo, through the
// register session in the tester. A failure is the sender's to handle: it may say so in its
// window and return, or throw to its program's general error path, which stops the action there.
class SaleSender {
public:
    virtual ~SaleSender() = default;

    // Asked before a line or a payment is made: false, once the user has been told, when there is
    // nothing to send through; the action then stops and the fields stay as the user left them.
    virtual bool canSend() = 0;
    virtual void sendLine(const dravlin::SaleLine& line) = 0;
    // Amounts in hundredths, in the register's order.
    virtual void pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) = 0;
    // A row's name that the register could not take: nothing is sent.
    virtual void refuseName(const dravlin::TextFieldError& error) = 0;
};
