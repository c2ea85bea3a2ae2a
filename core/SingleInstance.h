// The single-instance guard: an exclusive lock on a file in the user's
// runtime folder. The system drops the lock when the process ends, however it
// ends.
#pragma once
#include <string>

// The lock file for name: $XDG_RUNTIME_DIR/<name>.lock, or, without a runtime
// folder, /tmp/<name>-<uid>.lock.
std::string SingleInstanceLockPath(const std::string& name);

// Takes the lock. Returns its descriptor, kLockHeld when another process
// holds it (the caller ends at once, showing nothing), or kLockUnusable when
// the lock file cannot be made or is not a plain file of this user's (the
// caller says so and ends).
inline constexpr int kLockHeld = -1;
inline constexpr int kLockUnusable = -2;
// errno tells why when it is kLockUnusable.
int AcquireSingleInstanceLock(const std::string& name);
// The message (CP932) for a lock of name that cannot be taken, with the
// system's reason err (none for 0).
std::string SingleInstanceLockFailure(const std::string& name, int err);
// The same for the work folder itself, so that two copies never share one
// whatever their runtime folders (a start from cron or su has another, or
// none). kLockUnusable when the folder cannot be locked (a network file
// system without locks): the caller goes on without this lock.
int AcquireWorkFolderLock(const std::string& folder);
// Releases either lock.
void ReleaseSingleInstanceLock(int fd);
