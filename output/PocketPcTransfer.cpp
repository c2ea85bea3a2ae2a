#include "output/PocketPcTransfer.h"

#include <QAction>
#include <memory>
#include <vector>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "docbuild/Hotsync.h"
#include "output/PocketPcProgress.h"
#include "output/OutputCommands.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/PocketPc.h"
#include "platform/DiskName.h"

int CopyFileToPocketPC(const std::string& localPath, const std::string& devicePath) {
  int ret = 0;
  if (!platform::FileExists(localPath)) return 0;
  platform::PocketPcLink rapi;
  if (!rapi.Load(workDir)) {
    TestLogInt("ret", -1);
    return -1;
  }
  const std::optional<std::string> data = platform::ReadWholeFile(localPath);
  TestLogInt("fLength", data ? static_cast<std::int32_t>(data->size()) : 0);
  TestLogInt("hErr1", rapi.LastError());
  if (!data) return 0;
  const int dllret = rapi.RapiInit();
  TestLogInt("hErr2", rapi.LastError());
  TestLogStr("dllret", std::to_string(dllret) + (dllret == 0 ? " S_OK" : ""));
  if (dllret != 0) {
    ret = -2;
  } else {
    const bool written = rapi.WriteDeviceFile(devicePath, *data);
    TestLogInt(written ? "hErr3" : "hErr4", rapi.LastError());
    ret = written ? 1 : -3;
    rapi.RapiUninit();
  }
  TestLogInt("ret", ret);
  return ret;
}

namespace {

const std::string& AskText() { return J("PocketPCへファイルを転送します。接続を確認してください。"); }
const std::string& DoneText() { return J("個のファイルをPocetPCへ転送しました。"); }
const std::string& CannotSend() { return J("PocetPCへ転送できません。"); }

bool On(int item) { return FileCopyItem(item) == "1"; }
bool Failed(int result) { return result <= -1 && result >= -3; }

std::string FailureText(int result) {
  if (result == -1) return J("rapi.dllがみつかりません。");
  if (result == -2) return J("接続できません。");
  return CannotSend();
}

// The device name of an on-disk name in Shift_JIS, as device paths are given;
// false when a character has no Shift_JIS form. Such a name would reach the
// device with "?" in its place, where two files could take one name.
bool DeviceName(const std::string& utf8, std::string& sjis) {
  std::size_t unmapped = 0;
  sjis = platform::Utf8ToSjis(utf8, &unmapped);
  return unmapped == 0;
}

// CopyFileToPocketPC for a local file whose name the device cannot be given:
// a file that is not there is passed by as any missing file is; one that is
// there cannot be written to the device.
int RefuseUnnamed(const std::string& localPath) { return platform::FileExists(localPath) ? -3 : 0; }

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The progress window while one transfer runs. Putting it on the screen
// takes events: the caller holds a close of the main window (carried out when
// the command has ended) and timed patrols meanwhile.
class Progress {
 public:
  explicit Progress(TMainForm& form) : window_(std::make_unique<TFormActiveSync>(&form)) {
    FormActiveSync = window_.get();
    window_->ShowOnScreen();
  }
  ~Progress() { FormActiveSync = nullptr; }
  void Show(const std::string& text) { window_->ShowText(text); }

 private:
  std::unique_ptr<TFormActiveSync> window_;
};

struct Kind {
  platform::StringList* list;
  int copySwitch, folderItem, sendSwitch, deviceItem;
  std::string source;  // on-disk folder; empty: no source
};

std::string SourceFolder(int copySwitch, int folderItem) {
  if (!On(copySwitch)) return {};
  const std::string folder = FileCopyFolder(folderItem);
  if (!folder.empty() && platform::DirectoryExists(folder)) return folder;
  const std::string temp = platform::JoinPath(workDir, "TEMP");
  return platform::DirectoryExists(temp) ? temp : std::string();
}

}  // namespace

void SpeedButton17Click(TMainForm& form) {
  AppState& a = App();
  ShowStatus("");
  std::vector<Kind> kinds = {{&a.pdbFileList, 1, 3, 14, 13, {}},
                             {&a.txtFileList, 2, 4, 15, 13, {}},
                             {&a.htmlFileList, 5, 6, 16, 13, {}},
                             {&a.jpgFileList, 19, 20, 22, 21, {}}};
  std::string text = AskText() + "\n" + J("＜転送元＞") + "\n";
  for (Kind& k : kinds) {
    k.source = SourceFolder(k.copySwitch, k.folderItem);
    if (!On(k.sendSwitch) || k.source.empty()) continue;
    if (k.list == &a.jpgFileList) ScanJpgOutputs();
    text += platform::DiskPathToSjis(k.source) + "\n" + J("転送ファイル数：") + std::to_string(k.list->Count()) + "\n";
  }
  text += J("＜転送先＞") + "\n";
  if (On(14) || On(15) || On(16)) text += FileCopyItem(13) + "\n";
  if (On(22) && !kinds[3].source.empty()) text += FileCopyItem(21) + "\n";
  if (platform::MsgBox(text, J("確認"), platform::MB_OKCANCEL) != platform::IDOK) return;

  const LongWorkHold hold;
  int count = 0;
  // The last failed transfer: a kind that failed is reported even when a
  // kind after it was sent.
  int failure = 0;
  {
    Progress progress(form);
    for (const Kind& k : kinds) {
      if (!On(k.sendSwitch) || k.source.empty()) continue;
      const std::string device = FileCopyItem(k.deviceItem);
      const std::size_t n = k.list->Count();
      for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = (*k.list)[i];
        std::string deviceName;
        const std::string local = platform::JoinPath(k.source, name);
        const int result = DeviceName(name, deviceName) ? CopyFileToPocketPC(local, device + "\\" + deviceName)
                                                        : RefuseUnnamed(local);
        if (Failed(result)) {
          failure = result;
          break;
        }
        count += result;
        const std::string shown =
            "(" + std::to_string(i + 1) + "/" + std::to_string(n) + ")" + deviceName;
        progress.Show(shown);
        TestLogStr("bufStr", shown);
      }
    }
    const std::string done = std::to_string(count) + DoneText();
    progress.Show(done);
    ShowStatus(done);
  }
  if (Failed(failure)) platform::MsgBox(FailureText(failure), "", platform::MB_OK);
}

void N35Click(TMainForm& form) {
  static int filterIndex = 1;  // the open dialog keeps its filter from one use to the next
  AppState& a = App();
  platform::FileDialogRequest r;
  r.filter = J("pdbﾌｧｲﾙ|*.pdb|ﾃｷｽﾄﾌｧｲﾙ|*.txt|HTMLﾌｧｲﾙ|*.html;*htm|JPGﾌｧｲﾙ|*.jpg|PDFﾌｧｲﾙ|*.pdf");
  r.title = J("ﾌｧｲﾙを開く");
  r.multiSelect = true;
  const int rules[][3] = {{14, 3, 1}, {15, 4, 2}, {16, 6, 3}, {22, 20, 4}, {25, 24, 5}};
  r.initialDir = a.openFileDir;
  for (const auto& [send, folder, filter] : rules) {
    if (On(send) && !FileCopyItem(folder).empty()) {
      r.initialDir = FileCopyFolder(folder);
      filterIndex = filter;
      break;
    }
  }
  r.filterIndex = filterIndex;
  const std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(r);
  if (files.empty()) return;

  std::string device;
  if (On(14) || On(15) || On(16) || On(25)) device = FileCopyItem(13);
  else if (On(22)) device = FileCopyItem(21);
  const std::string text = AskText() + "\n" + J("転送ファイル数：") + std::to_string(files.size()) + "\n" +
                           J("＜転送先＞") + "\n" + device + "\n";
  if (platform::MsgBox(text, J("確認"), platform::MB_OKCANCEL) != platform::IDOK) return;

  const LongWorkHold hold;
  Progress progress(form);
  int count = 0;
  bool failed = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name;
    const bool named = DeviceName(BaseName(files[i]), name);
    progress.Show("(" + std::to_string(i + 1) + "/" + std::to_string(files.size()) + ")" + name);
    const int result = named ? CopyFileToPocketPC(files[i], device + "\\" + name) : RefuseUnnamed(files[i]);
    if (result == 1) ++count;
    if (Failed(result)) {
      failed = true;
      break;
    }
  }
  const std::string done = failed ? CannotSend() : std::to_string(count) + DoneText();
  progress.Show(done);
  ShowStatus(done);
}

void ConnectPocketPcTransfer(TMainForm& form) {
  ConnectOutputCommand(form, "N34", SpeedButton17Click);
  ConnectOutputCommand(form, "SpeedButton17", SpeedButton17Click);
  ConnectOutputCommand(form, "N35", N35Click);
}
