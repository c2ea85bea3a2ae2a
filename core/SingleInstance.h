// The single-instance guard: an exclusive lock on a file in the user's
// runtime folder. The system drops the lock when the process ends, however it
// ends.
#pragma once
#include <string>

// The lock file for name: $XDG_RUNTIME_DIR/<name>.lock, or, without a runtime
// folder, /tmp/<name>-<uid>.lock.
std::string SingleInstanceLockPath(const std::string& name);

// Takes the lock. Returns its descriptor, or -1 when another process holds it
// or the lock file cannot be used (then the caller ends at once).
int AcquireSingleInstanceLock(const std::string& name);
void ReleaseSingleInstanceLock(int fd);
