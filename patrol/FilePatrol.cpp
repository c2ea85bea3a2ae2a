#include "patrol/FilePatrol.h"

#include <sys/stat.h>

#include <charconv>
#include <optional>

#include "boards/InstallDateRun.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/RunSettings.h"
#include "patrol/DateMacros.h"
#include "patrol/PatrolRun.h"
#include "patrol/UpdateCheck.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "titles/TitleRecord.h"

namespace {

constexpr const char* kTrace = "debug20091107";

// The SeikeiList index a row names; nothing when it is no number or the
// title is gone.
std::optional<int> TitleIndex(const std::string& text) {
  int idx = -1;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, idx);
  if (ec != std::errc() || p != end || idx < 0 || static_cast<std::size_t>(idx) >= App().SeikeiList.Count())
    return std::nullopt;
  return idx;
}

void ClearStatus(PatrolState& state) {
  state.fetcher.SetStatusBar1("");
  state.fetcher.SetStatusBar2("");
  ShowStatus("");
}

// Hands the file to its importer or to the install pipeline. False when no
// document came of it (the file could not be read, a build failed), so that
// the file is taken again the next time.
bool ImportByKind(int idx, const TitleRecord& rec, const std::string& path) {
  PatrolStages& stages = Stages();
  const int failedBefore = FailedInstallCount();
  bool made = true;
  if (rec.WebKubun == "FN") {
    // False only when the log cannot be read.
    if (stages.ImportTerminalLogs && !stages.ImportTerminalLogs(2, path, rec.titleName))
      throw platform::AppError(platform::DiskPathToSjis(path) + J("を読み込めません。"));
  } else if (rec.WebKubun == "FNC") {
    // False when the log cannot be read or holds no article: no document.
    // The document is the title's own, as for a plain file.
    Run().patrolTitleIdx = idx;
    if (stages.ImportTerminalLogs) made = stages.ImportTerminalLogs(4, path, rec.titleName);
  } else if (rec.WebKubun == "FC") {
    if (stages.ImportCmnLogs) stages.ImportCmnLogs(path, rec.titleName);
  } else {
    LoadTitleFile(path);
    Run().patrolTitleIdx = idx;
    InstallDocument(7);
  }
  return made && FailedInstallCount() == failedBefore;
}

}  // namespace

bool PatrolFiles(PatrolState& state, bool byHand) {
  if (FileHooks().ClearView) FileHooks().ClearView();
  const std::size_t rows = state.fileTitleIndexList.Count();
  const int checked = state.countCheckedFiles();
  bool walked = false;
  if (rows > 0 && checked > 0) {
    walked = true;
    // One run for the install dates: each forum or CMN log is filtered
    // against the date the patrol began with, so a log whose newest message
    // is older than another log's keeps its new messages.
    InstallDateRun dates;
    // Files recorded as changed by an earlier row of this walk (path as
    // stored, time): another title on the same file takes the change too.
    UpdatesInRun takenInRun;
    int n = 0;  // files reached that exist
    for (std::size_t i = 0; i < rows; ++i) {
      if (patrolCancelled) break;
      if (i >= state.fileChecked.size() || !state.fileChecked[i]) continue;
      const std::string caption = i < state.fileTitleList.Count() ? state.fileTitleList[i] : std::string();
      RunPatrolStep(caption, byHand, [&] {
        const std::optional<int> idx = TitleIndex(state.fileTitleIndexList[i]);
        if (!idx) return;
        const TitleRecord rec = TitleRecord::Parse(App().SeikeiList[*idx]);
        const std::string& stored = rec.urlOrPath;

        // The update check keys on the path as stored: a path with date
        // macros names no file in that form and is always taken.
        std::optional<UpdateJudgement> judgement;
        if (state.fileOnlyUpdated) {
          TestLogStr(kTrace, "1");
          TestLogStr("fName", stored);
          struct stat st {};
          const std::string storedPath = platform::SjisPathToDisk(stored);
          if (platform::FileExists(storedPath, &st)) {
            const std::string time = FormatLastModified(st.st_mtime);
            const std::optional<std::string> before = StoredUpdateEntry(stored);
            // A time that moved back is a change too: an older copy put in
            // the file's place (a backup restored, a log unpacked from an
            // archive) keeps its own time.
            judgement = takenInRun.Judge(stored, time, true);
            // And times are kept to the second: a file last checked in the
            // second it was last written may have been written again after it
            // was read, in that same second (a log still being written to),
            // with its time's text unchanged. It is taken once more, and its
            // entry stays as it was until its document is made. On a file
            // system that keeps times to two seconds (FAT), a check in the
            // second after the file's time counts as in it.
            if (!judgement->updated && before &&
                CheckedWithinFileTime(FindAnsiStrItem(*before, '\t', 3), st.st_mtime,
                                      platform::FileTimeStep(storedPath))) {
              judgement->updated = true;
              RestoreUpdateEntry(stored, before);
            }
            if (!judgement->updated) return;
            TestLogStr(kTrace, "2");
          }
        }

        const std::optional<std::string> expanded = ExpandDateMacros(stored);
        if (!expanded) throw platform::AppError(stored + J("：日付マクロが正しくありません"));
        TestLogStr(kTrace, "3");
        // A name kept composed or in Shift_JIS bytes finds its file as
        // named on disk (by a Mac, or unpacked from a Windows archive).
        const std::string path = platform::SjisPathToDisk(*expanded);
        // Folders, devices, missing files and dangling links are passed
        // over in silence; a link to a file is that file.
        if (!platform::FileExists(path)) {
          ClearStatus(state);
          return;
        }

        ++n;
        const std::string progress =
            "(" + std::to_string(n) + "/" + std::to_string(checked) + ")" + caption + J("を巡回中");
        state.fetcher.SetStatusBar1(progress);
        ShowStatus(progress);
        const std::string weekday =
            i < state.fileWeekdayList.Count() ? FindAnsiStrItem(state.fileWeekdayList[i], '\t', state.todayWeekday)
                                              : std::string();
        if (weekday == "0") {
          ClearStatus(state);
          return;
        }

        const bool made = ImportByKind(*idx, rec, path);
        ClearStatus(state);
        if (made && judgement) takenInRun.Confirm(*judgement);
      });
    }
  }
  TestLogStr(kTrace, "4");
  state.fetcher.SetStatusBar1(J("File巡回終了"));
  state.fetcher.SetStatusBar2("");
  ShowStatus(J("File巡回終了"));
  return walked;
}
