/*
 * Derives from EcrProtocol, whose virtual destructor allows deletion through a base pointer.
 */
#pragma once

#include "EcrProtocol.h"

namespace dravlin {

class ReceiptCommands : public EcrProtocol {
public:
    ~ReceiptCommands() override = default;
};

} // namespace dravlin
