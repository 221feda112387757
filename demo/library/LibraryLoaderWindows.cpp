#include "LibraryLoader.h"

#include "WindowsSystemText.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), length);
    text.pop_back();
    return text;
}

std::string loaderError() {
    return dravlin::systemText(GetLastError());
}

} // namespace

void* openDravlinLibrary(const LibraryPlaces& places, std::string& failure) {
    std::string own = programFolderLibrary(places.programFolder);
    // Qt names folders with '/'; a path for LoadLibraryEx must use '\\'.
    std::replace(own.begin(), own.end(), '/', '\\');
    if (!own.empty() && GetFileAttributesW(wide(own).c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The altered search path looks for the library's own imports in its folder as well, not
        // in the working folder.
        HMODULE library = LoadLibraryExW(wide(own).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!library) {
            failure = own + ": " + loaderError();
        }
        return library;
    }
    if (!places.searchSystem) {
        failure = std::string(kDravlinFileName) + " is not in " + places.programFolder;
        return nullptr;
    }
    // System32 only: the bare name alone would also be looked for in the working folder.
    HMODULE library = LoadLibraryExW(L"Dravlin.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
        failure = std::string(kDravlinFileName) + ": " + loaderError();
    }
    return library;
}

void* findEntry(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void releaseLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
