#include "importers/ClippingLog.h"

#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "importers/LogImport.h"
#include "platform/Codec.h"

bool IsClippingDateLine(std::string_view line) {
  if (line.size() < 17 || line[8] != '/' || line[14] != ':') return false;
  for (std::size_t at : {6u, 9u, 12u, 15u})
    if (!IsNumberString(line.substr(at, 2))) return false;
  return true;
}

bool ImportNiftyClipping(int, const std::string& path, const std::string&, int&, int&) {
  std::vector<std::string> lines;
  if (!LoadLogLines(path, lines)) return false;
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
    return false;
  }
  SetEditorText(a.editStrList.Text());
  InstallLogDocument(0);
  return true;
}
