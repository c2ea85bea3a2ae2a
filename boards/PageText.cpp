#include "boards/PageText.h"

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "docbuild/DocCommands.h"
#include "docbuild/DocumentViewer.h"
#include "html/HtmlToText.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace boards_page {

std::string ToPlain(std::string_view html) { return HtmlToPlainText(html, 0, App().lineStrLength, "shift_jis"); }

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

void ClearMainView() {
  if (DocCommands* d = MainDocCommands()) d->viewer().ClearView();
}

std::string_view CutUpTo(std::string_view s, std::size_t from, std::string_view close, std::size_t window) {
  if (from > s.size()) return {};
  // from stands right after an ASCII marker: a character boundary.
  const std::string_view tail = s.substr(from, window);
  const std::size_t at = platform::SjisFind(tail, close);
  if (at == std::string_view::npos) return {};
  return tail.substr(0, at);
}

std::string_view BetweenGtAnd(std::string_view s, std::string_view close) {
  const std::size_t gt = s.find('>');
  return CutUpTo(s, gt == std::string_view::npos ? 0 : gt + 1, close);
}

void SaveDebugList(const std::string& title) {
  if (!debugMode) return;
  App().BBSLogList.SaveToFile(
      platform::JoinPath(workDir, platform::DiskFileName("BBSLogList" + deleteFileNameString(title), ".txt")));
}

}  // namespace boards_page
