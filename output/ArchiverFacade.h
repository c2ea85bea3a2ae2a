// TArchiver: the one way the program uses the archiver libraries. Given an
// archive name it chooses the archive kind (by the extension, or by asking the
// libraries whether they take an existing file), keeps one wrapper of that
// kind and hands operations to it. It owns the option record and the hidden
// window that answers the libraries' progress messages. Paths are CP932.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/Archivers.h"
#include "platform/ArchiverLibrary.h"

class TArchiver {
 public:
  // ownerWindow: the owner's window, passed on to every wrapper (may be null).
  explicit TArchiver(platform::ArcWindow ownerWindow = nullptr);
  ~TArchiver();
  TArchiver(const TArchiver&) = delete;
  TArchiver& operator=(const TArchiver&) = delete;

  void SetFileName(const std::string& path);
  // The wrapper's result; -1 without a wrapper.
  int Compress(const std::string& fileList);
  void SetArchiverType(int kind);
  // 0..10 by the file name's last extension, letter case ignored.
  static int KindByExtension(const std::string& path);
  // 0..10: the first kind whose library accepts the file (the extension's
  // kind first), left as the current wrapper.
  int KindByProbe(const std::string& path);
  // "\" becomes "/"; for TZip "[" and "]" are escaped as "\[" and "\]".
  std::string ConvertPath(const std::string& fileList) const;
  void ReleaseArchiver();
  std::intptr_t WndProc(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  platform::ArcWindow windowHandle = nullptr;
  unsigned progressMessage = 0;
  std::unique_ptr<TCustomArchiver> customArchiver;
  std::unique_ptr<TArchiveOptions> options;
  platform::ArcWindow parentWindow = nullptr;
  std::string fileName;
  std::string baseFolder;
  int openMode = 0;
  bool abortRequested = false;
  std::uint8_t zipArchiverKind = 10;
  // True lets the library go on.
  std::function<bool(TArchiver* sender, std::uintptr_t wParam, std::intptr_t lParam)> onProgress;
};
