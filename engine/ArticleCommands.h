/*
 * Layers the register's article commands and article list over EcrProtocol's exchanges.
 */
#pragma once

#include "EcrProtocol.h"

namespace dravlin {

class ArticleCommands : public EcrProtocol {
public:
    ~ArticleCommands() override = default;
};

} // namespace dravlin
