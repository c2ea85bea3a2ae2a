// The stand-in for the desktop connection library of a PocketPC handheld. The
// device is the folder "PocketPC" in the work folder (often a link to the
// mounted device). A device path such as "\My Documents\x.txt" (CP932) maps
// below that folder: "\" (and "/") separate the parts, each part turns into
// UTF-8 through the codec, and the folders are found without regard to letter
// case, as on the device; they are never created.
#pragma once
#include <string>
#include <string_view>

namespace platform {

class PocketPcLink {
 public:
  // Loading the library: false when the work folder has no entry "PocketPC".
  bool Load(const std::string& workDir);
  // Opening the connection: 0 when the device folder is a folder that can be
  // written (a link must lead to one), else a non-zero error code.
  int RapiInit();
  // Creates or replaces the device file at devicePath with data, through a
  // temporary file renamed into place. False when a folder of the path is
  // missing, a part is empty at the end, ".", ".." or holds a NUL, or the
  // write fails. Only after RapiInit returned 0.
  bool WriteDeviceFile(const std::string& devicePathSjis, std::string_view data);
  // The last device error (errno-like; 0 when none).
  int LastError() const { return lastError_; }
  void RapiUninit() { connected_ = false; }

 private:
  std::string root_;
  bool connected_ = false;
  int lastError_ = 0;
};

// The on-disk path a device path names below root: existing folders matched
// without regard to case, the file name matched to an existing file the same
// way (else kept as given). Empty when the path cannot name a file there, or
// when a folder on the way that had to be listed could not be listed whole
// (listingError, when given, then holds why; else 0).
std::string ResolvePocketPcPath(const std::string& root, const std::string& devicePathSjis,
                                int* listingError = nullptr);

}  // namespace platform
