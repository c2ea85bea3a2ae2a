#include "output/PdfFolderTransfer.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

namespace {

struct TransferFolders {
  std::string pdf, target;  // on disk
  std::string targetText;   // CP932, as the settings hold it
};

// Both folders, each checked in turn with its box; false when one is missing.
bool CheckFolders(TransferFolders& f) {
  for (int item : {24, 27}) {
    const std::string folder = FileCopyFolder(item);
    if (folder.empty() || !platform::DirectoryExists(folder)) {
      platform::MsgBox(FileCopyItem(item) + J("が見つかりません。"), J("確認"), platform::MB_OK);
      return false;
    }
  }
  f.pdf = FileCopyFolder(24);
  f.target = FileCopyFolder(27);
  f.targetText = FileCopyItem(27);
  return true;
}

bool Confirm(const TransferFolders& f) {
  const std::string text = J("pdfﾌｧｲﾙを転送します。") + "\n" + J("＜転送先＞") + "\n" + f.targetText + "\n";
  return platform::MsgBox(text, J("確認"), platform::MB_OKCANCEL) == platform::IDOK;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The copies of one command: the count, and the first file that could not
// be copied (a full or vanished target, a folder in the way, a file that
// cannot be read), with why.
class Copies {
 public:
  explicit Copies(const std::string& target) : target_(target) {}
  void Copy(const std::string& path) {
    errno = 0;
    if (CopyFileToFolder(path, target_)) {
      ++copied_;
    } else if (failed_.empty()) {
      err_ = errno;
      // A file that could not be read is named where it lies; one that
      // could not be written, where it was to go.
      failed_ = ::access(path.c_str(), R_OK) != 0 ? path : platform::JoinPath(target_, FileNameOf(path));
    }
  }
  // The closing status: a transfer that left a file behind is never told as
  // done; the error log names the first such file and why.
  void Report() const {
    if (!failed_.empty()) {
      const std::string text = J("転送できませんでした。");
      ShowStatus(text);
      WriteErrLog(text, ErrnoReason(err_), platform::DiskPathToSjis(failed_));
      return;
    }
    ShowStatus(copied_ > 0 ? std::to_string(copied_) + J("個のpdfﾌｧｲﾙを転送しました。") : J("転送できませんでした。"));
  }

 private:
  std::string target_, failed_;
  int copied_ = 0, err_ = 0;
};

}  // namespace

void T8Click() {
  TransferFolders f;
  if (!CheckFolders(f) || !Confirm(f)) return;
  SetBusyCursor(true);
  int taken = 0;
  Copies copies(f.target);
  for (const std::string& name : platform::ListRegularFiles(f.pdf)) {
    ++taken;
    ShowStatus(J("pdfﾌｧｲﾙを転送中") + std::string(taken, '>'));
    copies.Copy(platform::JoinPath(f.pdf, name));
  }
  copies.Report();
  SetBusyCursor(false);
}

void N39Click() {
  TransferFolders f;
  if (!CheckFolders(f)) return;
  platform::FileDialogRequest request;
  request.filter = J("PDFﾌｧｲﾙ|*.pdf");
  request.filterIndex = 1;
  request.title = J("ﾌｧｲﾙを開く");
  request.initialDir = f.pdf;
  request.multiSelect = true;
  const std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(request);
  if (files.empty() || !Confirm(f)) return;
  SetBusyCursor(true);
  const int n = static_cast<int>(files.size());
  Copies copies(f.target);
  for (int i = 1; i <= n; ++i) {
    const std::string& file = files[i - 1];
    copies.Copy(file);
    ShowStatus("(" + std::to_string(i) + "/" + std::to_string(n) + ")" + platform::FileNameToSjis(FileNameOf(file)));
  }
  copies.Report();
  SetBusyCursor(false);
}
