/*
 * Puts a separate class level over EcrProtocol and adds no commands.
 */
#pragma once

#include "EcrProtocol.h"

namespace dravlin {

class DeviceCommands : public EcrProtocol {
public:
    ~DeviceCommands() override = default;
};

} // namespace dravlin
