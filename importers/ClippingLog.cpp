#include "importers/ClippingLog.h"

#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/RunSettings.h"
#include "importers/LogImport.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

bool IsClippingDateLine(std::string_view line) {
  if (line.size() < 17 || line[8] != '/' || line[14] != ':') return false;
  for (std::size_t at : {6u, 9u, 12u, 15u})
    if (!IsNumberString(line.substr(at, 2))) return false;
  return true;
}

bool ImportNiftyClipping(int, const std::string& path, const std::string& title, int&, int&) {
  return ImportClippingLog(path, title) == ClippingOutcome::Made;
}

ClippingOutcome ImportClippingLog(const std::string& path, const std::string& title) {
  std::vector<std::string> lines;
  if (!LoadLogLines(path, lines))
    return platform::FileExists(path) ? ClippingOutcome::Unreadable : ClippingOutcome::Missing;
  if (FileHooks().ClearView) FileHooks().ClearView();
  AppState& a = App();
  std::vector<std::string>& doc = a.editStrList.Lines();
  doc.clear();
  doc.emplace_back("NIFTY CLIPPING");

  auto isPrompt = [](std::string_view line) {
    return StartsWithText(line, J("＞")) || StartsWithText(line, "next>") || StartsWithText(line, "more>");
  };
  bool lastWasDate = false;
  for (std::size_t i = 0; i < lines.size();) {
    if (!IsClippingDateLine(lines[i])) {
      ++i;
      continue;
    }
    // A run: the date line and what follows it up to the next prompt line,
    // which is never copied. Of date lines in a row only the last one stays.
    for (; i < lines.size() && !isPrompt(lines[i]); ++i) {
      const bool isDate = IsClippingDateLine(lines[i]);
      if (isDate && lastWasDate) doc.back() = std::move(lines[i]);
      else doc.push_back(std::move(lines[i]));
      lastWasDate = isDate;
    }
    ++i;
  }
  if (doc.size() == 1) {
    doc.clear();
    return ClippingOutcome::NoArticle;
  }
  SetEditorText(a.editStrList.Text());
  // The file patrol's clipping log title (its patrolTitleIdx) makes its own
  // document, by its own rules and under its own name, as a file title does.
  // A quick install would take the title its keywords pick, or the first
  // one, and replace that title's document.
  const int idx = Run().patrolTitleIdx;
  const bool ownTitle = !title.empty() && idx >= 0 && static_cast<std::size_t>(idx) < a.SeikeiList.Count() &&
                        FindAnsiStrItem(a.SeikeiList[idx] + "\n", '\t', 1) == title;
  InstallLogDocument(ownTitle ? 7 : 0);
  return ClippingOutcome::Made;
}
