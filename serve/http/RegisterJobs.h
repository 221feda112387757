#pragma once

#include "Answer.h"
#include "EcrSession.h"

#include <optional>
#include <string>

namespace dravlin::serve {

// The register's clock as the answers give it: "2026-12-18 12:30:00", and as JSON with its parts.
std::string clockText(const ClockRecord& clock);
nlohmann::json clockJson(const ClockRecord& clock);

// After a register command: a reply not understood is a link error, a refusal the register's.
// @throws CommError
void checkReply(EcrSession& session);
std::optional<Answer> refused(const EcrSession& session);

} // namespace dravlin::serve
