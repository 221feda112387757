#pragma once

#include "LibrarySearch.h"

#include <string>

// The platform's run-time loader, the one place Pellandor touches it: dlopen on POSIX
// (LibraryLoaderPosix.cpp), LoadLibrary on Windows (LibraryLoaderWindows.cpp).

// The Dravlin library from the program's folder, else, where the places allow, from the system's
// own places; never from the working folder. nullptr, with the reason in failure, when none loads.
void* openDravlinLibrary(const LibraryPlaces& places, std::string& failure);
// The address of an entry, nullptr when the library has none by that name.
void* findEntry(void* library, const char* name);
void releaseLibrary(void* library);
