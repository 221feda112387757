#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dravlin {

class EcrSession;

// Uploads rows as the register's logo: row j as "#n" with index j, each answered before the next
// goes, then one "#g" with the row count, which takes them into use. afterRow(sent) runs after
// every row; whatever it throws stops the upload before the "#g", so the register keeps its old
// logo. A link error stops it the same way and passes on; a refused row does not stop it (the
// refusal reaches the session's status hook).
void sendLogoRows(EcrSession& session, const std::vector<std::string>& rows,
                  const std::function<void(int sent)>& afterRow = {});

} // namespace dravlin
