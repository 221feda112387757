/*
 * Puts an errno value into words for the user: common failures get a fixed Serbian text, and codes
 * with the same practical meaning, such as EACCES and EPERM, share one.
 */
#include "SystemReason.h"

#include <cerrno>
#include <system_error>

namespace dravlin {

std::string systemReason(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "uredjaj ne postoji (adapter nije prikljucen, ili je ime pogresno)";
    case ENOTDIR:
        return "deo putanje nije folder";
    case EISDIR:
        return "to je folder, a ne datoteka ili uredjaj";
    case EACCES:
    case EPERM:
        return "nemate pravo pristupa";
    case EBUSY:
        return "port se vec koristi u drugom programu";
    case EIO:
        return "greska pri citanju ili pisanju (uredjaj ne radi ispravno ili je izvucen)";
    case ENOSPC:
        return "na disku nema mesta";
    case EROFS:
        return "disk je samo za citanje";
    default:
        // generic_category reads the number as an errno value, so a Windows GetLastError code
        // passed here would get an unrelated text.
        return std::generic_category().message(error);
    }
}

} // namespace dravlin
