/*
 * Rewrites two mailbox formats into mail text that the mail parser can read. ConvertDatulaMailbox
 * finds the index beside the mailbox through DatulaIndexFile. For each index line it joins that
 * message's 512-byte blocks in order, cuts each block at its first NUL and the last block after
 * the end line, and saves the result to outPath. ConvertMyMailerFile loads the user-defined
 * mailer's file, renames its configured header names in every mail, and saves the lines in the
 * work folder.
 */
#include "importers/DatulaMailbox.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/DiskName.h"

namespace {

// Size of one mailbox block: block n starts at byte n * kBlock.
constexpr std::uint64_t kBlock = 512;

// Parses a whole unsigned decimal field; empty text, a sign, trailing characters or overflow give
// nullopt, so "12a" is rejected rather than read as 12.
std::optional<std::uint64_t> Count(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// A block's text ends at its first NUL; a block without one is kept whole.
std::string_view UpToNul(std::string_view block) { return block.substr(0, block.find('\0')); }

}  // namespace

std::string DatulaIndexFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // With no slash the folder is "."; a lone leading slash keeps "/" as the folder, e.g. "/box.dat"
  // gives folder "/" and name "box.dat".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The last three characters are swapped for "idx", e.g. "mail.dat" gives "mail.idx"; a shorter
  // name has nothing to swap.
  if (name.size() < 3) return {};
  // A mailbox reached through a symbolic link may have its index beside it as a link too.
  const std::string exact = platform::JoinPath(folder, name.substr(0, name.size() - 3) + "idx");
  if (platform::FileExists(exact)) return exact;
  const std::string found = platform::FindFileNoCase(folder, name.substr(0, name.size() - 3) + "idx");
  return platform::FileExists(found) ? found : std::string();
}

void ConvertDatulaMailbox(const std::string& path, const std::string& outPath) {
  const std::string indexPath = DatulaIndexFile(path);
  if (indexPath.empty()) return;
  platform::StringList index;
  if (!index.LoadFromFile(indexPath)) return;
  const std::optional<std::string> box = platform::ReadWholeFile(path);
  if (!box) return;
  const std::string_view data(*box);
  // Rounds up: a 1025-byte file has 3 blocks, the last one partly filled.
  const std::uint64_t blocks = (data.size() + kBlock - 1) / kBlock;
  static const std::string kEnd = "\r\n.\r\n";
  std::string out;
  // Each block holds a part of one message. A line whose blocks an earlier
  // line took leads back into that message (a damaged index): it is passed
  // over, so that the text stays within the mailbox's own size, however
  // many lines lead back.
  std::vector<bool> taken(blocks, false);
  for (const std::string& line : index) {
    const auto first = Count(FindAnsiStrItem(line, '\t', 2));
    const auto count = Count(FindAnsiStrItem(line, '\t', 3));
    // Comparing count with blocks - first keeps first + count from overflowing; with 10 blocks,
    // first 8 and count 3 is skipped, since block 10 lies past the end.
    if (!first || !count || *count < 1 || *first >= blocks || *count > blocks - *first) continue;
    const std::uint64_t last = *first + *count - 1;
    const auto from = taken.begin() + static_cast<std::ptrdiff_t>(*first);
    const auto to = taken.begin() + static_cast<std::ptrdiff_t>(last + 1);
    if (std::find(from, to, true) != to) continue;
    std::fill(from, to, true);
    for (std::uint64_t n = *first; n < last; ++n) out += UpToNul(data.substr(n * kBlock, kBlock));
    std::string_view tail = UpToNul(data.substr(last * kBlock, kBlock));
    // Only the last block is cut after the end line, so bytes behind it in that block are dropped.
    if (const std::size_t end = tail.find(kEnd); end != std::string_view::npos)
      tail = tail.substr(0, end + kEnd.size());
    out += tail;
  }
  platform::StringList lines;
  lines.SetText(out);
  if (!lines.SaveToFile(outPath))
    throw platform::AppError(platform::DiskPathToSjis(outPath) + J("を保存できませんでした。"));
}

bool ConvertMyMailerFile(int /*mailerKind*/, platform::StringList& lines, const std::string& path) {
  if (!platform::FileExists(path) || !lines.LoadFromFile(path)) return false;
  const AppState& a = App();
  bool inHeader = true;
  for (std::string& line : lines) {
    // Every mail has its own header: the pass starts again where a mail starts or ends.
    if (LineStartsWith(line, mailStartMarker) || IsMailEndLine(line, mailEndMarker)) {
      inHeader = true;
      // An end line only resets the pass; a start line goes on to the header checks below.
      if (!LineStartsWith(line, mailStartMarker)) continue;
    }
    if (!inHeader) continue;
    if (LineStartsWith(line, a.myMailerDateHeader))
      line = "Date:" + line.substr(a.myMailerDateHeader.size());
    else if (LineStartsWith(line, a.myMailerFromHeader))
      line = "From:" + line.substr(a.myMailerFromHeader.size());
    else if (LineStartsWith(line, a.myMailerSubjectHeader))
      line = "Subject:" + line.substr(a.myMailerSubjectHeader.size());
    else if (LineStartsWith(line, a.myMailerBodySeparator)) {
      // The separator becomes the empty line that ends the header; the lines after it are kept
      // unchanged until the next mail starts or ends.
      line.clear();
      inHeader = false;
    }
  }
  const std::string work = platform::JoinPath(workDir, "MyMailerMail.txt");
  if (!lines.SaveToFile(work)) throw platform::AppError(platform::DiskPathToSjis(work) + J("を保存できませんでした。"));
  return true;
}
