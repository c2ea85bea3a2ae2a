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

}  // namespace

void SetZipTextFileWait(int milliseconds) { waitMs = milliseconds < 0 ? 3000 : milliseconds; }

TFormArchiver::TFormArchiver() : Handle(platform::CreateArchiverWindow()) {}

TFormArchiver::~TFormArchiver() { platform::DestroyArchiverWindow(Handle); }

bool TFormArchiver::ZipTextFile() {
  const std::string zipPath = platform::JoinPath(workDir, "temp.zip");
  std::size_t lostZip = 0, lostTxt = 0;
  const std::string zipName = platform::Utf8ToSjis(zipPath, &lostZip);
  const std::string txtName = platform::Utf8ToSjis(TxtFileName, &lostTxt);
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
  TArchiver archiver(Handle);
  archiver.SetFileName(zipName);
  TestLogStr("TxtFileName", txtName);
  TestLogStr("zipFileName", zipName);
  int r = -1;
  // A name the libraries cannot be given (not CP932, or with a double quote)
  // is not passed on.
  if (lostZip == 0 && lostTxt == 0 && txtName.find('"') == std::string::npos &&
      zipName.find('"') == std::string::npos) {
    const std::string fileList = txtName.find(' ') != std::string::npos ? "\"" + txtName + "\"" : txtName;
    r = archiver.Compress(fileList);
  }
  TestLogInt("err", r);
  if (r != 0) return false;
  return WaitFor([&] { return platform::IsRegularFile(zipPath); });
}
