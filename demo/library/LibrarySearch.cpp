/*
 * Works out library paths from texts alone: one joins the program's folder and the file name, the
 * other walks the LD_LIBRARY_PATH entries and asks the caller's exists about the candidates.
 */
#include "LibrarySearch.h"

#include <filesystem>

std::string programFolderLibrary(const std::string& programFolder) {
    if (programFolder.empty() || !std::filesystem::path(programFolder).is_absolute()) {
        return {};
    }
    return programFolder + "/" + kDravlinFileName;
}

std::string workingFolderLibrary(std::string_view ldLibraryPath,
                                 const std::function<bool(const std::string&)>& exists) {
    if (ldLibraryPath.empty()) {
        return {};
    }
    std::size_t start = 0;
    for (;;) {
        // At the last entry end is npos, and substr() cuts the oversized length to what is left.
        // "/usr/lib:" gives "/usr/lib", then an empty entry, checked as ".".
        const std::size_t end = ldLibraryPath.find_first_of(":;", start);
        const std::string_view entry = ldLibraryPath.substr(start, end - start);
        if (entry.empty() || entry.front() != '/') {
            const std::string folder = entry.empty() ? std::string(".") : std::string(entry);
            for (const char* name : {kDravlinFileName, kDravlinSystemName}) {
                const std::string candidate = folder + "/" + name;
                if (exists(candidate)) {
                    return candidate;
                }
            }
        }
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
}
