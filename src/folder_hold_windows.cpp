// Holding a folder on Windows. The folder's identity, its volume's serial
// number and its file index, names a mutex that every run in that folder
// shares, however the folder is spelt: by another drive letter, a UNC path,
// subst or a junction. A mutex holds no file in the folder and goes with
// the last run that has it, even one that was killed. Checks take it as
// writers do: they are short, and Windows has no shared form of it. Where
// the mutex cannot be had, failure_reason() tells why. A mutex that a
// thread owns may be waited for again, so a folder named twice is held once
// all the same.
#include "folder_hold.h"

#include "platform.h"
#include "windows_calls.h"

#include <cwchar>
#include <iterator>

// Whether the folder lies on a network drive (a mapped drive letter or a
// UNC path), which other computers may share: a named mutex is seen only on
// this one.
static bool on_network_drive(const char *path)
{
    WideName wide;
    wchar_t volume[MAX_PATH + 1];
    return widened(path, wide) &&
           GetVolumePathNameW(wide.units, volume, static_cast<DWORD>(std::size(volume))) != 0 &&
           GetDriveTypeW(volume) == DRIVE_REMOTE;
}

HeldFolder held_folder(Hold /*hold*/, const char *path)
{
    HeldFolder held;
    clear_error();
    const HANDLE folder = opened_folder(path);
    if (folder == INVALID_HANDLE_VALUE) {
        keep_last_error();
        return held;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information) != 0;
    if (!known)
        keep_last_error();
    (void)CloseHandle(folder);
    if (!known)
        return held;
    wchar_t name[64];
    (void)swprintf(name, std::size(name), L"Global\\gradegen-folder-%08lx-%08lx%08lx",
                   information.dwVolumeSerialNumber, information.nFileIndexHigh,
                   information.nFileIndexLow);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        keep_last_error();
        return held;
    }
    // The mutex is let go by let_go(), or when the process ends.
    const DWORD waited = WaitForSingleObject(mutex, folder_wait_seconds * 1000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        held.hold = on_network_drive(path) ? FolderHold::held_on_this_computer : FolderHold::held;
        held.kept[0] = reinterpret_cast<std::intptr_t>(mutex);
        return held;
    }
    (void)CloseHandle(mutex);
    held.hold = FolderHold::held_by_another;
    return held;
}

// Windows does not say who owns a named mutex.
bool folder_holder(const char * /*path*/, FolderHolder & /*holder*/)
{
    return false;
}

void let_go(HeldFolder &folder)
{
    if (folder.kept[0] != -1) {
        const auto mutex = reinterpret_cast<HANDLE>(folder.kept[0]);
        (void)ReleaseMutex(mutex);
        (void)CloseHandle(mutex);
    }
    folder.kept[0] = -1;
}
