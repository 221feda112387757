/*
 * Implements the loader with dlopen, dlsym and dlclose. A library file in the program's folder
 * settles the matter: if it exists but does not load, the search ends with the loader's reason.
 * Only when it is absent does the system search follow, after a look at LD_LIBRARY_PATH.
 */
#include "LibraryLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// dlerror() clears the message as it returns it, so this must be called once, straight after the
// failed call.
std::string loaderError() {
    const char* text = ::dlerror();
    return text ? text : "unknown loader error";
}

} // namespace

// RTLD_NOW: an entry that cannot be resolved fails the binding, not a sale later on.
void* openDravlinLibrary(const LibraryPlaces& places, std::string& failure) {
    const std::string own = programFolderLibrary(places.programFolder);
    if (!own.empty() && fileExists(own)) {
        void* handle = ::dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure = loaderError();
        }
        return handle;
    }
    if (!places.searchSystem) {
        failure = std::string(kDravlinFileName) + " is not in " + places.programFolder;
        return nullptr;
    }
    const char* loaderPath = std::getenv("LD_LIBRARY_PATH");
    // getenv() gives null for an unset variable; as an empty text it means there are no entries to
    // check.
    const std::string planted = workingFolderLibrary(loaderPath ? loaderPath : "", fileExists);
    if (!planted.empty()) {
        failure = "LD_LIBRARY_PATH would load " + planted + " from the working folder; refused";
        return nullptr;
    }
    void* handle = ::dlopen(kDravlinSystemName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        failure = loaderError();
    }
    return handle;
}

void* findEntry(void* library, const char* name) {
    return ::dlsym(library, name);
}

void releaseLibrary(void* library) {
    ::dlclose(library);
}
