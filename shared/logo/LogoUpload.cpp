/*
 * Sends the logo rows one by one, counted from 0, and closes the logo with their number; an
 * exception on the way skips the close.
 */
#include "LogoUpload.h"

#include "EcrSession.h"

namespace dravlin {

void sendLogoRows(EcrSession& session, const std::vector<std::string>& rows,
                  const std::function<void(int sent)>& afterRow) {
    const int count = static_cast<int>(rows.size());
    for (int row = 0; row < count; ++row) {
        session.sendLogoRow(row, rows[static_cast<std::size_t>(row)]);
        if (afterRow) {
            afterRow(row + 1);
        }
    }
    session.closeLogo(count);
}

} // namespace dravlin
