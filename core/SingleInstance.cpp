/*
 * Finds a per-user lock file path and takes a non-blocking exclusive flock on it, or on the work
 * folder itself. The open descriptor is the lock: the caller keeps it open while it runs and hands
 * it to ReleaseSingleInstanceLock. The negative codes tell a lock held by another process apart
 * from one that cannot be taken.
 */
#include "core/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"

std::string SingleInstanceLockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // The runtime folder is used only when it is a directory owned by this uid. Otherwise the uid
  // goes into the name so users sharing /tmp do not collide: uid 1000 and name "fv" give
  // "/tmp/fv-1000.lock".
  if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
    return std::string(runtime) + "/" + name + ".lock";
  return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

int AcquireSingleInstanceLock(const std::string& name) {
  const std::string path = SingleInstanceLockPath(name);
  // No symbolic links, and only a plain file of our own: a file planted by
  // someone else in a shared folder is not used.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return kLockUnusable;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    // Another user's file, or not a plain file: not ours to use.
    const int err = errno;
    close(fd);
    // st was zeroed, so st_mode 0 means fstat itself failed and its errno is kept; a foreign or
    // non-regular file reports EPERM.
    errno = st.st_mode == 0 ? err : EPERM;
    return kLockUnusable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    // errno is restored after close so the caller reads the flock reason. Only EWOULDBLOCK means
    // another holder.
    return err == EWOULDBLOCK ? kLockHeld : kLockUnusable;
  }
  return fd;
}

std::string SingleInstanceLockFailure(const std::string& name, int err) {
  std::string text = platform::DiskPathToSjis(SingleInstanceLockPath(name)) + J("に書き込めません。");
  if (err != 0) text += "\n" + platform::SystemErrorText(err) + J("。");
  return text;
}

int AcquireWorkFolderLock(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kLockUnusable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may overwrite it.
    const int held = errno == EWOULDBLOCK;
    close(fd);
    return held ? kLockHeld : kLockUnusable;
  }
  return fd;
}

void ReleaseSingleInstanceLock(int fd) {
  // Either negative code can be passed here and nothing happens.
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}
