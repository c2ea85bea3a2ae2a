#include "output/TextZip.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/Globals.h"
#include "core/Status.h"
#include "output/ArchiverFacade.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

TFormArchiver* FormArchiver = nullptr;

namespace {

int waitMs = 3000;

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Polls until the test holds or the wait is over; the last answer.
template <class F>
bool WaitFor(F&& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The CP932 name the libraries are given for a path on disk: empty when
// CP932 cannot name that path again (an accented letter, or a wave dash or
// dash that an input method here types as another character than CP932's) or
// when it holds a double quote, which no command line can carry.
std::string LibraryName(const std::string& path) {
  std::size_t lost = 0;
  std::string sjis = platform::Utf8ToSjis(path, &lost);
  if (lost != 0 || sjis.find('"') != std::string::npos || platform::SjisToUtf8(sjis) != path) return {};
  return sjis;
}

// The path as seen from the current folder (the work folder), for a path
// whose whole name the libraries cannot be given.
std::string FromCurrentFolder(const std::string& path) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec || path.empty()) return {};
  return fs::path(path).lexically_relative(cwd).string();
}

}  // namespace

void SetZipTextFileWait(int milliseconds) { waitMs = milliseconds < 0 ? 3000 : milliseconds; }

TFormArchiver::TFormArchiver() : Handle(platform::CreateArchiverWindow()) {}

TFormArchiver::~TFormArchiver() { platform::DestroyArchiverWindow(Handle); }

bool TFormArchiver::ZipTextFile() {
  const std::string zipPath = platform::JoinPath(workDir, "temp.zip");
  const std::string zipName = platform::Utf8ToSjis(zipPath);
  const std::string txtName = platform::Utf8ToSjis(TxtFileName);
  if (Exists(zipPath)) {
    // Never let the library add this text to an earlier archive.
    std::error_code ec;
    fs::remove(zipPath, ec);
    if (ec || !WaitFor([&] { return !Exists(zipPath); })) {
      TestLogStr("zipFileName", zipName);
      TestLogInt("err", -1);
      return false;
    }
  }
  // A path that CP932 cannot name is given from the current folder: the
  // archive by its relative path, the text by its name in its relative
  // folder, so that it keeps its plain name in the archive.
  std::string zipArg = LibraryName(zipPath), txtFolder, txtArg = LibraryName(TxtFileName);
  if (zipArg.empty()) zipArg = LibraryName(FromCurrentFolder(zipPath));
  if (txtArg.empty() && !TxtFileName.empty()) {
    const fs::path relative = FromCurrentFolder(TxtFileName);
    txtArg = LibraryName(relative.filename().string());
    if (relative.has_parent_path()) {
      txtFolder = LibraryName(relative.parent_path().string());
      if (txtFolder.empty()) txtArg.clear();
    }
  }
  TArchiver archiver(Handle);
  archiver.baseFolder = txtFolder;
  archiver.SetFileName(zipArg.empty() ? zipName : zipArg);
  TestLogStr("TxtFileName", txtName);
  TestLogStr("zipFileName", zipName);
  int r = -1;
  // A name the libraries cannot be given is not passed on.
  if (!zipArg.empty() && !txtArg.empty()) {
    const std::string fileList = txtArg.find(' ') != std::string::npos ? "\"" + txtArg + "\"" : txtArg;
    r = archiver.Compress(fileList);
  }
  TestLogInt("err", r);
  if (r != 0) return false;
  return WaitFor([&] { return platform::IsRegularFile(zipPath); });
}
