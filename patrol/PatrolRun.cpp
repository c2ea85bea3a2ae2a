#include "patrol/PatrolRun.h"

#include "core/AppState.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "patrol/FilePatrol.h"
#include "patrol/Pop3Reception.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "titles/OptionStrings.h"

namespace {

template <typename F, typename... A>
void Call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

void Trace(const char* step) { TestLogStr("debug041010-", step); }

}  // namespace

bool RunPatrolStep(const std::string& where, bool byHand, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    const std::string text = platform::CurrentExceptionMessage();
    ShowStatus(text);
    WriteErrLog(where, text, platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", platform::Now()));
    // Not while the program is being ended from outside: nobody would answer
    // the message, and the close waits for the run.
    if (byHand && !App().closeUnattended) platform::MsgBox(text, J("エラー"), platform::MB_OK | platform::MB_ICONERROR);
  }
  return false;
}

void SaveMailLog() {
  AppState& a = App();
  const MailOptions o = MailOptions::Read(a.MailOption);
  if (!o.keepMailLog || o.mailLogDir.empty() || a.mailLogList.Count() == 0) return;
  // Kept name by name as file names are read: a folder a Mac named is found
  // as named on disk.
  const std::string folder = platform::SjisPathToDisk(o.mailLogDir);
  // The folder may be a link to one elsewhere, as the output folders may.
  if (!platform::DirectoryExists(folder))
    throw platform::AppError(o.mailLogDir + J("：メールログの保存フォルダがありません"));
  const std::string path = platform::JoinPath(
      folder, "NiftyMail" + platform::FormatDateTime("mmdd_hhnn", platform::Now()) + ".LOG");
  // A second run in the same minute adds its lines to the file of the first.
  std::string data;
  if (platform::FileExists(path)) {
    const auto old = platform::ReadWholeFile(path);
    if (!old) throw platform::AppError(platform::DiskPathToSjis(path) + J("：メールログを読めません"));
    data = *old;
  }
  data += a.mailLogList.Text();
  if (!platform::WriteFileAtomic(path, data))
    throw platform::AppError(platform::DiskPathToSjis(path) + J("：メールログを保存できません"));
  a.mailLogList.Clear();
}

void RunPatrol(PatrolState& state, const PatrolRunView& view, bool byHand) {
  AppState& a = App();
  PatrolStages& stages = Stages();
  // No page or mail of the run is shown: the editor shows the last document
  // once the run ends.
  const EditorViewHold hold;
  const auto step = [byHand](const char* where, const std::function<void()>& fn) {
    RunPatrolStep(where, byHand, fn);
  };

  Call(view.lockControls);
  Call(view.setElapsedTimer, true);
  state.patrolStartTime = platform::Now();
  a.combinedMailList.Clear();
  state.linkPageTextList.Clear();
  bool webDone = false, mailDone = false;
  Call(FileHooks().ClearIndexTree);
  state.fetcher.SetStatusBar2("");

  if (!state.offline && (state.webPatrol || state.mailReception) && stages.ConnectIfNeeded) {
    int refused = 0;
    step("ConnectIfNeeded", [&] { refused = stages.ConnectIfNeeded(); });
    // The user cancelled the dial-up: nothing runs, the dialog stays as it is.
    if (refused != 0) return;
  }

  if (state.webPatrol) {
    Call(view.disableSwitches, 6);
    if (stages.PatrolWeb) step("PatrolWeb", [&] { webDone = stages.PatrolWeb(state, state.offline); });
  }
  Trace("1");

  // The switches of the stages still to come stay live during the waits of
  // the stages before them: each stage follows what they show when it begins.
  Call(view.readLaterSwitches);
  if (state.mailReception && a.patrolRunMode != 2) {
    Call(view.disableSwitches, 8);
    PatrolMailPage().failure.clear();
    if (stages.ReceivePop3Mail)
      step("ReceivePop3Mail", [&] { mailDone = stages.ReceivePop3Mail(state, state.offline); });
  }
  Call(view.readLaterSwitches);
  Call(view.enableWebList);
  Trace("2");

  if (state.hangUp && state.hangUpEnabled && stages.HangUpRasConnection)
    step("HangUpRasConnection", [&] { stages.HangUpRasConnection(); });

  Call(view.setElapsedTimer, false);
  Call(view.hideDialog);
  Trace("3");

  if (state.webPatrol && webDone && stages.FormatWebPages)
    step("FormatWebPages", [&] { stages.FormatWebPages(state); });
  Trace("4");

  if (state.mailReception) {
    if (mailDone && stages.ImportReceivedMail)
      step("ImportReceivedMail", [&] { stages.ImportReceivedMail(state); });
    if (MailOptions::Read(a.MailOption).combineMails)
      step("InstallDocument", [] { InstallCombinedReceivedMail(); });
  }
  Trace("5");

  if (state.filePatrol) {
    Call(view.disableSwitches, 14);
    step("PatrolFiles", [&] { PatrolFiles(state, byHand); });
  }
  Trace("6");

  step("RemoveDuplicateDocs", [] { RemoveDuplicateDocs(); });
  Trace("7");

  step("SaveMailLog", [] { SaveMailLog(); });
  Trace("8");
  // A reception that failed has said why in the status bar and the error
  // log; a run by hand also says it in a message, unless the program is
  // being ended from outside meanwhile (the session logging out): nobody
  // would answer it, and the close waits for the run.
  const std::string& mailFailure = PatrolMailPage().failure;
  if (byHand && mailDone && !mailFailure.empty() && !a.closeUnattended)
    platform::MsgBox(mailFailure, J("エラー"), platform::MB_OK | platform::MB_ICONERROR);
  Call(view.closeDialog);
}
