#pragma once

#include <functional>
#include <string>
#include <string_view>

// Where Pellandor may bind the Dravlin library from: its own folder first, then the dynamic
// loader's system path, never the folder the user started it in.
struct LibraryPlaces {
    std::string programFolder; // absolute; a relative one would be read against the working folder
    bool searchSystem = true;
};

#ifdef _WIN32
inline constexpr const char* kDravlinFileName = "Dravlin.dll";
#else
inline constexpr const char* kDravlinFileName = "libDravlin.so";
#endif

// The library in the program's folder, or empty when the folder is not an absolute path.
std::string programFolderLibrary(const std::string& programFolder);

// The loader reads an empty or relative LD_LIBRARY_PATH entry (":" or ";" separated) against the
// working folder, so a bare-name lookup could take a planted file from there. The first such
// library that exists, or empty when the loader's search cannot reach one.
std::string workingFolderLibrary(std::string_view ldLibraryPath,
                                 const std::function<bool(const std::string&)>& exists);
