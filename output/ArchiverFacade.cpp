/*
 * The wrapper class keeps one wrapper for the current archive name and forwards work to it. The
 * constructor registers the progress message and creates a hidden window whose callback is
 * WndProc; each wrapper points its library at that window. SetFileName picks the kind: by
 * extension for a path that does not exist, and by probing the libraries for one that does,
 * falling back to the extension. SetArchiverType replaces the wrapper and copies in the window,
 * the option pointer, the name, the base folder and the open mode. Compress rewrites separators in
 * the file list before handing it on.
 */
#include "output/ArchiverFacade.h"

#include <filesystem>
#include <system_error>

#include "platform/Codec.h"
#include "platform/Sjis.h"

using namespace platform;

// The option record is created here and lent by raw pointer to each wrapper.
TArchiver::TArchiver(ArcWindow ownerWindow)
    : options(std::make_unique<TArchiveOptions>()), parentWindow(ownerWindow) {
  progressMessage = RegisterArchiverMessage(kArchiverProgressMessage);
  windowHandle = CreateArchiverWindow(
      [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) { return WndProc(message, wParam, lParam); });
}

// The wrapper goes first, because its destructor closes the archive and frees a library that was
// pointed at this window.
TArchiver::~TArchiver() {
  ReleaseArchiver();
  DestroyArchiverWindow(windowHandle);
}

// Returning 0 lets the library go on; 1 asks it to stop. onProgress returning true gives 0 and
// false gives 1, and abortRequested forces 1 either way. Other messages answer 0.
std::intptr_t TArchiver::WndProc(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message != progressMessage) return 0;
  std::intptr_t answer = 0;
  if (onProgress) answer = onProgress(this, wParam, lParam) ? 0 : 1;
  if (abortRequested) answer = 1;
  return answer;
}

void TArchiver::ReleaseArchiver() { customArchiver.reset(); }

// A wrapper of the same kind is kept, together with its open archive. A ZIP wrapper built on T7Zip
// has archiverKind 10, so a later call with 2 always rebuilds it. An unknown kind such as 0 leaves
// no wrapper.
void TArchiver::SetArchiverType(int kind) {
  if (customArchiver && customArchiver->archiverKind == kind) return;
  ReleaseArchiver();
  switch (kind) {
    case 1: customArchiver = std::make_unique<TLha>(this); break;
    case 2:
      // With zipArchiverKind 10, 7-zip in ZIP mode is tried first and TZip is the fallback.
      // Otherwise TZip comes first, and the T7Zip fallback is kept even when its own library did
      // not load.
      if (zipArchiverKind == 10) {
        auto z = std::make_unique<T7Zip>(this);
        z->zipMode = true;
        if (z->dllHandle)
          customArchiver = std::move(z);
        else
          customArchiver = std::make_unique<TZip>(this);
      } else {
        auto z = std::make_unique<TZip>(this);
        if (z->dllHandle) {
          customArchiver = std::move(z);
        } else {
          auto s = std::make_unique<T7Zip>(this);
          s->zipMode = true;
          customArchiver = std::move(s);
        }
      }
      break;
    case 3: customArchiver = std::make_unique<TCab>(this); break;
    case 4: customArchiver = std::make_unique<TTar>(this); break;
    case 5: customArchiver = std::make_unique<TRar>(this); break;
    case 6: customArchiver = std::make_unique<TArj>(this); break;
    case 7: customArchiver = std::make_unique<TBga>(this); break;
    case 8: customArchiver = std::make_unique<TGca>(this); break;
    case 9: customArchiver = std::make_unique<TYz1>(this); break;
    case 10: customArchiver = std::make_unique<T7Zip>(this); break;
    default: break;
  }
  // The wrapper's own SetFileName closes nothing new, since its handle starts at zero.
  if (!customArchiver) return;
  customArchiver->parentWindow = parentWindow;
  customArchiver->options = options.get();
  customArchiver->SetFileName(fileName);
  customArchiver->baseFolder = baseFolder;
  customArchiver->openMode = openMode;
}

// Example: `C:\dir.v2\file.TAR.GZ` gives the name "file.TAR.GZ" and ".gz", so kind 4. `dir.x\file`
// gives 0, because the dot must lie in the name.
int TArchiver::KindByExtension(const std::string& path) {
  // The name is what follows the last "/" or "\" (a trail byte "\" is no separator).
  std::size_t nameStart = 0;
  ForEachSjisChar(path, [&](std::size_t pos, std::size_t len) {
    if (len == 1 && (path[pos] == '\\' || path[pos] == '/')) nameStart = pos + 1;
  });
  const std::string name = path.substr(nameStart);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return 0;
  const std::string ext = SjisToLowerAscii(name.substr(dot));
  struct Kind {
    const char* ext;
    int kind;
  };
  static const Kind kinds[] = {
      {".lzh", 1},  {".lhz", 1}, {".lzs", 1}, {".zip", 2},  {".jar", 2},  {".cab", 3},  {".tar", 4},
      {".tgz", 4},  {".taz", 4}, {".gz", 4},  {".bz2", 4},  {".z", 4},    {".cpio", 4}, {".rpm", 4},
      {".deb", 4},  {".rar", 5}, {".arj", 6}, {".gza", 7},  {".bza", 7},  {".gca", 8},  {".yz1", 9},
      {".7z", 10},
  };
  // The table is scanned in order, and only the text after the last dot is compared.
  for (const Kind& k : kinds)
    if (ext == k.ext) return k.kind;
  return 0;
}

// The extension's kind is tried first, then kinds 1 to 10 in order, including that kind again.
// Each try replaces the wrapper and loads its library. When none accepts the file, no wrapper
// remains.
int TArchiver::KindByProbe(const std::string& path) {
  const int k = KindByExtension(path);
  if (k != 0) {
    SetArchiverType(k);
    if (customArchiver && customArchiver->CheckArchive(path, 0)) return k;
  }
  for (int kind = 1; kind <= 10; ++kind) {
    SetArchiverType(kind);
    if (customArchiver && customArchiver->CheckArchive(path, 0)) return kind;
  }
  ReleaseArchiver();
  return 0;
}

// An empty name drops the wrapper. symlink_status makes a dangling link count as existing, while a
// status error counts as not existing. The CP932 path is converted to UTF-8 for the check.
void TArchiver::SetFileName(const std::string& path) {
  fileName = path;
  if (path.empty()) {
    ReleaseArchiver();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(SjisToUtf8(path), ec))) {
    SetArchiverType(KindByExtension(path));
  } else if (KindByProbe(path) == 0) {
    SetArchiverType(KindByExtension(path));
  }
  // Passing the name again closes any handle the wrapper held.
  if (customArchiver) customArchiver->SetFileName(path);
}

// Example for kind 2: `dir\[a].txt` becomes `dir/\[a\].txt`. The "\" to "/" step must come first,
// or it would turn the escape backslashes into "/". T7Zip in ZIP mode has kind 10 and gets no
// escaping.
std::string TArchiver::ConvertPath(const std::string& fileList) const {
  std::string s = SjisReplaceAll(fileList, "\\", "/");
  if (customArchiver && customArchiver->archiverKind == 2)
    s = SjisReplaceAll(SjisReplaceAll(s, "[", "\\["), "]", "\\]");
  return s;
}

// Returns -1 when no wrapper is set.
int TArchiver::Compress(const std::string& fileList) {
  if (!customArchiver) return -1;
  return customArchiver->Compress(ConvertPath(fileList));
}
