#include "WholeFileSave.h"

#include "WindowsSystemText.h"

#include <windows.h>

#include <cstdio>

namespace dravlin {

std::string replaceFileWhole(const std::string& path, const std::string& bytes) {
    // In the same folder, so that the move cannot cross volumes; named after the process, so that
    // two programs saving the same list do not write into one temporary file.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part%lu", GetCurrentProcessId());
    const std::string temp = path + suffix;
    // CREATE_ALWAYS also clears what a save of ours that was killed part-way left.
    const HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return systemText(GetLastError());
    }
    DWORD written = 0;
    // Flushed before the move: otherwise a power cut can leave the new name on an empty file.
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (!whole || !closed ||
        !MoveFileExA(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileA(temp.c_str());
        return systemText(error);
    }
    return {};
}

} // namespace dravlin
