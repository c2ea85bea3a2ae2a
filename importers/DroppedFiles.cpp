#include "importers/DroppedFiles.h"

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "docbuild/RunSettings.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

std::string LowerCaseExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = path.find_last_of("/\\:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return platform::SjisToLowerAscii(path.substr(dot));
}

bool DroppedFileTaken(const std::string& path, const std::string& fileExtension) {
  // The extension as CP932 text, so that it is compared with the pattern list character by character.
  const std::string ext = platform::Utf8ToSjis(LowerCaseExtension(path));
  return !ext.empty() && PosOf(ext, platform::SjisToLowerAscii(fileExtension)) > 0;
}

void InstallDroppedFiles(const std::vector<std::string>& paths) {
  AppState& a = App();
  if (a.patrolBusy || paths.empty()) return;
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (a.dragDrop == "0") {
    std::vector<std::string> taken;
    for (const std::string& path : paths)
      if (DroppedFileTaken(path, a.fileExtension)) taken.push_back(path);
    Run().formatOnly = 0;
    Run().installOnly = 0;
    const int rowsBefore = DocList().RowCount();
    QuickInstallEach(taken, [](const std::string&) {
      Run().formatOnly = 0;
      Run().installOnly = 0;
    });
    // The view shows the last document made: its row is the one chosen.
    SelectNewLastRow(rowsBefore);
    ShowStatus(a.lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾌｧｲﾙ数=") + std::to_string(paths.size()) + ")");
    return;
  }
  const std::string& first = paths.front();
  if (!DroppedFileTaken(first, a.fileExtension)) return;
  // The file takes the place of the document shown, and of its index: the
  // index entries would jump within the file's lines.
  call(FileHooks().ClearView);
  if (platform::RunGuarded([&] { LoadDocumentFile(first); })) {
    call(FileHooks().ColourLinks);
    call(FileHooks().CaretToStart);
  }
  call(FileHooks().UpdateEditState);
}

void InstallDropHook() { Hooks().DropFiles = [](const std::vector<std::string>& paths) { InstallDroppedFiles(paths); }; }
