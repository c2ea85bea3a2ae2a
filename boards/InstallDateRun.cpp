/*
 * Keeps one process-wide RunState behind the install-date functions. InstallDateRun objects count
 * the nesting depth, and when the outermost one ends, the snapshots, caps and written paths are
 * dropped. A key is identified by the address of its string, so the same settings field must be
 * passed on every call. Outside a run, the functions act on the key alone.
 */
#include "boards/InstallDateRun.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Helpers.h"

namespace {

struct RunState {
  int depth = 0;
  // Entries are keyed by address, so two strings holding equal text are separate keys.
  std::map<const std::string*, std::string> snapshots;
  std::map<const std::string*, TDateTime> caps;  // see CapInstallDate
  std::set<std::string> written;                  // see NoteWrittenInRun
};

RunState& Run() {
  static RunState state;
  return state;
}

}  // namespace

InstallDateRun::InstallDateRun() { ++Run().depth; }

InstallDateRun::~InstallDateRun() {
  // Only the outermost run clears the state; an inner run leaves it to the outer one.
  if (--Run().depth == 0) {
    Run().snapshots.clear();
    Run().caps.clear();
    Run().written.clear();
  }
}

bool InstallDateRun::Active() { return Run().depth > 0; }

std::string RunInstallDate(std::string& installDateKey) {
  RunState& run = Run();
  if (run.depth == 0) {
    LowerFarAheadInstallDate(installDateKey);
    return installDateKey;
  }
  // Later sources of the key get the first snapshot, even after StoreInstallDate has raised the
  // key.
  if (const auto it = run.snapshots.find(&installDateKey); it != run.snapshots.end()) return it->second;
  LowerFarAheadInstallDate(installDateKey);
  return run.snapshots.emplace(&installDateKey, installDateKey).first->second;
}

bool LowerFarAheadInstallDate(std::string& installDateKey) {
  const TDateTime now = platform::Now();
  const TDateTime date = ParseDateText(installDateKey);
  // A date that does not parse (0) is left untouched.
  if (date == 0 || MayRaiseInstallDate(date, now)) return false;
  installDateKey = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now);
  return true;
}

std::string BeginBoardSource(std::string& installDateKey) {
  std::string date = RunInstallDate(installDateKey);
  App().tNewestForumDateTime = ParseDateText(date);
  return date;
}

void StoreInstallDate(std::string& installDateKey, TDateTime newest) {
  // Outside a run the cap is +infinity, so min leaves newest as it is. Comparing whole seconds
  // means a newest only a fraction of a second later does not rewrite the key.
  newest = std::min(newest, InstallDateCap(installDateKey));
  if (WholeSeconds(newest) > WholeSeconds(ParseDateText(installDateKey)))
    installDateKey = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", newest);
}

void StoreBoardInstallDate(std::string& installDateKey) {
  StoreInstallDate(installDateKey, App().tNewestForumDateTime);
}

void KeepInstallDateForRetry(std::string& installDateKey, const std::string& dateBefore) {
  RunState& run = Run();
  if (run.depth == 0) {
    installDateKey = dateBefore;
    return;
  }
  // try_emplace keeps an existing snapshot, so dateBefore is used only when the run has not yet
  // read this key.
  installDateKey = run.snapshots.try_emplace(&installDateKey, dateBefore).first->second;
  // Capping at its own date stops later StoreInstallDate calls in the run from raising it.
  CapInstallDate(installDateKey, ParseDateText(installDateKey));
}

void CapInstallDate(const std::string& installDateKey, TDateTime at) {
  RunState& run = Run();
  if (run.depth == 0) return;
  const auto [it, added] = run.caps.try_emplace(&installDateKey, at);
  // The earliest cap wins.
  if (!added) it->second = std::min(it->second, at);
}

TDateTime InstallDateCap(const std::string& installDateKey) {
  const RunState& run = Run();
  const auto it = run.caps.find(&installDateKey);
  return it == run.caps.end() ? std::numeric_limits<TDateTime>::infinity() : it->second;
}

bool WrittenEarlierInRun(const std::string& path) { return Run().written.contains(path); }

void NoteWrittenInRun(const std::string& path) {
  // Outside a run nothing is noted, so WrittenEarlierInRun stays false.
  if (Run().depth > 0) Run().written.insert(path);
}
