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

// The name of the copy beside the program, and the name the loader is asked for on the system
// path: on Linux the SONAME, which the runtime package holds (the bare name comes with the
// development files).
#ifdef _WIN32
inline constexpr const char* kDravlinFileName = "Dravlin.dll";
inline constexpr const char* kDravlinSystemName = "Dravlin.dll";
#else
inline constexpr const char* kDravlinFileName = "libDravlin.so";
inline constexpr const char* kDravlinSystemName = DRAVLIN_SONAME;
#endif

// The library in the program's folder, or empty when the folder is not an absolute path.
std::string programFolderLibrary(const std::string& programFolder);

// The loader reads an empty or relative LD_LIBRARY_PATH entry (":" or ";" separated) against the
// working folder, so a bare-name lookup could take a planted file from there. The first such
// library that exists under either name, or empty when the loader's search cannot reach one.
std::string workingFolderLibrary(std::string_view ldLibraryPath,
                                 const std::function<bool(const std::string&)>& exists);
