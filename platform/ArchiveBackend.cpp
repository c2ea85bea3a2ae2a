/*
 * Runs an archiver module over libarchive. A StandIn parses a command line by its profile (verb
 * table, switch handler, file item hook), then compresses, extracts or tests, and also offers a
 * listing API over handles. Names cross the module boundary in CP932 and reach the disk and
 * libarchive in UTF-8, with Utf8Locale held around each libarchive use. MakeArchiverStandIn
 * registers every function under the profile's prefix, all sharing one StandIn. Main refuses to
 * run while another call is still running. OpenArchive reads every header up front, FindFirst
 * restarts the listing and FindNext continues it.
 */
#include "platform/ArchiveBackend.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace fs = std::filesystem;

namespace platform {

std::vector<std::string> SplitArchiveCommandLine(std::string_view line) {
  // Blanks and double quotes are below 0x40 and never a trail byte.
  std::vector<std::string> words;
  std::string cur;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(std::move(cur));
      cur.clear();
      inWord = false;
      continue;
    }
    cur += c;
    inWord = true;
  }
  if (inWord) words.push_back(std::move(cur));
  return words;
}

// Items are split by commas or by white space; a quoted item may hold both, with a doubled quote
// standing for one quote. For example  a, "b ""c""" ,d  gives a, b "c" and d; "a,,b" gives a, an
// empty item and b; a trailing comma adds no item.
std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  auto white = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && white(text[i])) ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ',') item += text[i++];
    }
    items.push_back(std::move(item));
    while (i < n && white(text[i])) ++i;
    // Only one comma is eaten per item, so the next loop pass meets a second comma at once and
    // pushes an empty item for it.
    if (i < n && text[i] == ',') {
      do ++i;
      while (i < n && white(text[i]));
    }
  }
  return items;
}

// Walks whole CP932 characters, so a double-byte character whose second byte equals c does not
// count. The result is true only when the last character is the single byte c, and false on empty
// text.
bool EndsWithSjisChar(std::string_view text, char c) {
  std::size_t last = std::string_view::npos, len = 0;
  ForEachSjisChar(text, [&](std::size_t pos, std::size_t n) {
    last = pos;
    len = n;
  });
  return last != std::string_view::npos && len == 1 && text[last] == c;
}

namespace {

// libarchive reads and writes names in the locale's charset: the backend works
// in UTF-8 whatever the process's locale is.
class Utf8Locale {
 public:
  // Switches only the calling thread's locale. If "C.UTF-8" cannot be made, nothing is switched
  // and the destructor does nothing.
  Utf8Locale() : loc_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (loc_) old_ = uselocale(loc_);
  }
  ~Utf8Locale() {
    if (!loc_) return;
    uselocale(old_);
    freelocale(loc_);
  }
  // A copy would restore and free the same locale twice.
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t loc_;
  locale_t old_ = nullptr;
};

std::string DiskPath(const std::string& sjis) { return SjisToUtf8(sjis); }

// Matches a CP932 name against a wildcard of "*" and "?" ("?" is one
// character); "", "*" and "*.*" match everything.
bool WildcardMatch(std::string_view pat, std::string_view name) {
  if (pat.empty() || pat == "*" || pat == "*.*") return true;
  std::size_t p = 0, s = 0, starP = std::string_view::npos, starS = 0;
  while (s < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = ++p;
      starS = s;
      continue;
    }
    if (p < pat.size()) {
      const std::size_t pl = SjisCharLen(pat, p), sl = SjisCharLen(name, s);
      // Comparing whole characters keeps a lead byte from matching alone; '?' takes one character
      // of name whatever its length.
      if ((pl == 1 && pat[p] == '?') || pat.substr(p, pl) == name.substr(s, sl)) {
        p += pl;
        s += sl;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    starS += SjisCharLen(name, starS);
    s = starS;
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// An entry wanted by the file list: matched by its whole name or its last part.
bool Selected(const std::vector<std::string>& files, const std::string& utf8Name) {
  if (files.empty()) return true;
  const std::string name = Utf8ToSjis(utf8Name);
  const std::size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  for (const std::string& f : files) {
    std::string pat = SjisReplaceAll(f, "\\", "/");
    if (WildcardMatch(pat, name) || WildcardMatch(pat, base)) return true;
  }
  return false;
}

// A name that stays inside the folder it is put under: relative, without "..".
bool IsSafeEntryPath(std::string_view name) {
  // Refuses rooted names and drive names such as "C:x".
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  // The "<=" also checks the part after the last separator. "a/../b" and "a\..\b" are refused,
  // while "a/..b" is kept.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// A symbolic link whose target, read from the link's own folder, stays inside
// the folder it is unpacked into: relative, and climbing with ".." only at its
// start and no higher than the link's folder (a ".." after a name could climb
// out of a folder that is itself a link).
bool IsSafeLinkTarget(std::string_view linkName, std::string_view target) {
  if (target.empty() || target[0] == '/') return false;
  auto forEachPart = [](std::string_view path, auto&& f) {
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view part = path.substr(start, end - start);
      if (!part.empty() && part != "." && !f(part)) return false;
      start = end + 1;
    }
    return true;
  };
  int depth = -1;  // the link's own name is no folder
  forEachPart(linkName, [&](std::string_view) { return ++depth, true; });
  bool named = false;
  return forEachPart(target, [&](std::string_view part) {
    // Assigning true both marks that a name was seen and lets the walk go on.
    if (part != "..") return named = true;
    return !named && --depth >= 0;
  });
}

// Entries that would make devices, pipes or sockets.
bool IsSpecialFile(unsigned type) {
  return type == AE_IFCHR || type == AE_IFBLK || type == AE_IFIFO || type == AE_IFSOCK;
}

// A name beside path that no file has yet, for an entry being unpacked.
std::string UnusedPartName(const fs::path& path) {
  for (int n = 0;; ++n) {
    const fs::path part = path.parent_path() / (".unpack" + std::to_string(n) + ".tmp");
    std::error_code ec;
    // No folder yet, or none to be had (the header then fails): nothing there.
    const fs::file_type type = fs::symlink_status(part, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) return part.string();
  }
}

// Trailing slashes are dropped first, so "a/b/" gives "b"; a lone "/" stays "/".
std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// One StandIn serves one module. It holds the profile, the running flag and the archives opened
// through the listing API, keyed by handle. The background, cursor and interval fields are only
// stored and handed back.
class StandIn {
 public:
  explicit StandIn(ArcStandInProfile p) : profile_(std::move(p)) {}

  // The message is cut to size - 1 bytes and ended with a zero. With size 5, "3 file(s)" comes
  // back as "3 fi".
  int Main(const char* line, char* output, std::uint32_t size) {
    if (running_) return kArcErrorAlreadyRunning;
    running_ = true;
    std::string message;
    int r = Run(line ? line : "", message);
    running_ = false;
    if (output && size > 0) {
      const std::size_t n = std::min<std::size_t>(message.size(), size - 1);
      std::memcpy(output, message.data(), n);
      output[n] = '\0';
    }
    return r;
  }

  // The callback does nothing, so this reads headers only. It is true when every header reads and
  // the first one is of an accepted format.
  bool CheckArchive(const char* file) {
    Utf8Locale loc;
    return file && Walk(DiskPath(file), [](archive*, archive_entry*) { return 0; }) == 0;
  }

  int FileCount(const char* file) {
    if (!file) return -1;
    Utf8Locale loc;
    int n = 0;
    // Counts every entry, folders included; any read failure gives -1 rather than a partial count.
    if (Walk(DiskPath(file), [&](archive*, archive_entry*) { return ++n, 0; }) != 0) return -1;
    return n;
  }

  ArcHandle Open(const char* file) {
    if (!file) return 0;
    Utf8Locale loc;
    OpenArchive o;
    // All headers are read now, so FindFirst and FindNext never touch the file again.
    int r = Walk(DiskPath(file), [&](archive*, archive_entry* e) {
      o.entries.push_back(Info(e));
      return 0;
    });
    if (r != 0) return 0;
    // Handles start at 1 and only grow, so 0 stays free to mean failure and a closed handle is
    // never reused.
    const ArcHandle h = nextHandle_++;
    open_[h] = std::move(o);
    return h;
  }

  int Close(ArcHandle h) { return open_.erase(h) ? 0 : kArcErrorHandle; }

  int FindFirst(ArcHandle h, const char* wildcard, ArcEntryInfo* info) {
    auto it = open_.find(h);
    if (it == open_.end()) return kArcErrorHandle;
    // A null wildcard becomes "", which WildcardMatch treats as matching everything.
    it->second.wildcard = wildcard ? wildcard : "";
    it->second.pos = 0;
    return FindNext(h, info);
  }

  int FindNext(ArcHandle h, ArcEntryInfo* info) {
    auto it = open_.find(h);
    if (it == open_.end()) return kArcErrorHandle;
    OpenArchive& o = it->second;
    // pos moves past each entry looked at, matched or not. The wildcard is matched against the
    // whole stored name, not its last part. -1 means no more entries.
    while (o.pos < o.entries.size()) {
      const ArcEntryInfo& e = o.entries[o.pos++];
      if (WildcardMatch(o.wildcard, e.fileName)) {
        if (info) *info = e;
        return 0;
      }
    }
    return -1;
  }

  ArcWindow owner = nullptr;
  bool running() const { return running_; }
  int background = 0, cursor = 0;
  std::uint16_t interval = 80;

 private:
  struct OpenArchive {
    std::vector<ArcEntryInfo> entries;
    std::size_t pos = 0;
    std::string wildcard;
  };

  // Every error from Parse reads as "unknown command". A password set by a switch is refused
  // before any file is touched. Compress runs only when the profile's writeFormat picks a format
  // for this command.
  int Run(const std::string& line, std::string& message) {
    ArcCommand cmd;
    if (int r = Parse(line, cmd)) {
      message = "unknown command";
      return r;
    }
    if (cmd.password) {
      message = "passwords are not supported";
      return kArcErrorNotSupported;
    }
    Utf8Locale loc;
    int count = 0;
    int r = 0;
    switch (cmd.op) {
      case ArcOp::Compress: {
        const ArcWriteFormat f = profile_.writeFormat ? profile_.writeFormat(cmd) : ArcWriteFormat::None;
        r = f == ArcWriteFormat::None ? kArcErrorNotSupported : Compress(cmd, f, count);
        break;
      }
      case ArcOp::Extract:
        r = Extract(cmd, count);
        break;
      case ArcOp::Test:
        r = Test(cmd, count);
        break;
    }
    // For example "3 file(s)" on success, or "error " followed by the code.
    message = r == 0 ? std::to_string(count) + " file(s)" : "error " + std::to_string(r);
    return r;
  }

  int Parse(const std::string& line, ArcCommand& cmd) {
    std::vector<std::string> words = SplitArchiveCommandLine(line);
    std::size_t i = 0;
    if (!profile_.verbs.empty()) {
      if (words.empty()) return kArcErrorCommandName;
      const std::string verb = SjisToLowerAscii(words[0]);
      auto it = profile_.verbs.find(verb);
      if (it == profile_.verbs.end()) return kArcErrorCommandName;
      cmd.op = it->second;
      cmd.flat = std::find(profile_.flatVerbs.begin(), profile_.flatVerbs.end(), verb) != profile_.flatVerbs.end();
      i = 1;
    }
    for (; i < words.size() && !words[i].empty() && words[i][0] == '-'; ++i)
      if (profile_.onSwitch) profile_.onSwitch(words[i], cmd);
    if (i >= words.size()) return kArcErrorCommandName;
    cmd.archive = words[i++];
    // Only a word whose last character is a single-byte backslash is taken as the folder; the
    // backslash is cut off.
    if (i < words.size() && EndsWithSjisChar(words[i], '\\')) {
      cmd.folder = words[i].substr(0, words[i].size() - 1);
      ++i;
    }
    for (; i < words.size(); ++i)
      cmd.files.push_back(profile_.fileItem ? profile_.fileItem(words[i]) : words[i]);
    return 0;
  }

  bool Accepts(archive* a) const {
    // libarchive reads many formats, but the profile lists the families it answers for; a zip-only
    // profile, for instance, refuses a tar.
    const int base = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    return std::find(profile_.readFormats.begin(), profile_.readFormats.end(), base) != profile_.readFormats.end();
  }

  // Reads the archive's headers, calling f for each entry; 0, f's first
  // non-zero answer, or an error code.
  template <class F>
  int Walk(const std::string& disk, F&& f) const {
    if (profile_.readFormats.empty()) return kArcErrorNotSupported;
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    // ZIP through its central directory only: a cut or damaged directory is
    // no archive, as the ZIP tools see it.
    archive_read_support_format_7zip(a);
    archive_read_support_format_ar(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_zip_seekable(a);
    // Names without the UTF-8 flag are read as CP932.
    for (const char* fmt : {"zip", "lha", "cab", "rar"})
      archive_read_set_format_option(a, fmt, "hdrcharset", "CP932");
    // Warnings are let through; ARCHIVE_FAILED or ARCHIVE_FATAL after the first header also makes
    // the archive count as none. The format check runs on the first call even when it reports EOF.
    int r = 0;
    if (archive_read_open_filename(a, disk.c_str(), 65536) != ARCHIVE_OK) {
      r = kArcErrorNotArchive;
    } else {
      for (bool first = true;; first = false) {
        archive_entry* e = nullptr;
        const int rc = archive_read_next_header(a, &e);
        if (first && (rc == ARCHIVE_FATAL || !Accepts(a))) {
          r = kArcErrorNotArchive;
          break;
        }
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) {
          r = kArcErrorNotArchive;
          break;
        }
        if ((r = f(a, e)) != 0) break;
      }
    }
    archive_read_free(a);
    return r;
  }

  static ArcEntryInfo Info(archive_entry* e) {
    ArcEntryInfo info{};
    const la_int64_t size = archive_entry_size(e);
    // Negative or unknown sizes become 0, and sizes beyond 32 bits are held at UINT32_MAX.
    info.originalSize = static_cast<std::uint32_t>(std::min<la_int64_t>(size < 0 ? 0 : size, UINT32_MAX));
    const char* name = archive_entry_pathname(e);
    const std::string sjis = Utf8ToSjis(name ? name : "");
    // The name is cut to fit the field; the last byte stays zero from the value-initialization
    // above.
    std::strncpy(info.fileName, sjis.c_str(), sizeof info.fileName - 1);
    const time_t t = archive_entry_mtime(e);
    struct tm tm {};
    // Packs DOS date and time fields. For example 10:20:30 gives (10 << 11) | (20 << 5) | 15 =
    // 21135, since seconds are halved. Times before 1980 leave both fields zero.
    if (localtime_r(&t, &tm) && tm.tm_year >= 80) {
      info.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
      info.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    }
    std::strcpy(info.attribute, archive_entry_filetype(e) == AE_IFDIR ? "d---" : "-a--");
    return info;
  }

  // Asks the owner window whether to go on with this entry.
  bool Cancelled(const ArcCommand& cmd, const std::string& utf8Name, std::uint64_t size) const {
    if (!owner) return false;
    const std::string name = Utf8ToSjis(utf8Name);
    ArcProgressInfo info{cmd.archive.c_str(), name.c_str(), size};
    return SendArchiverMessage(owner, RegisterArchiverMessage(kArchiverProgressMessage), 0,
                               reinterpret_cast<std::intptr_t>(&info)) != 0;
  }

  // Each selected entry's data is read to its end so that libarchive decodes and checks it.
  // Unselected entries return before any read. A cancel, an encrypted entry or a read error stops
  // the whole walk.
  int Test(const ArcCommand& cmd, int& count) {
    std::vector<char> buf(65536);
    return Walk(DiskPath(cmd.archive), [&](archive* a, archive_entry* e) {
      const char* name = archive_entry_pathname(e);
      if (!name || !Selected(cmd.files, name)) return 0;
      if (Cancelled(cmd, name, archive_entry_size(e))) return kArcErrorUserCancel;
      if (archive_entry_is_encrypted(e)) return kArcErrorNotSupported;
      for (;;) {
        const la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) return kArcErrorFileCrc;
      }
      ++count;
      return 0;
    });
  }

  // A problem with one entry is recorded in result and the walk goes on with the next. Only a
  // cancel or a read failure of the archive itself stops it, and the walk's own code wins over
  // result. When several entries fail, the last failure is the one returned.
  int Extract(const ArcCommand& cmd, int& count) {
    std::error_code ec;
    fs::path folder = fs::absolute(cmd.folder.empty() ? fs::path(".") : fs::path(DiskPath(cmd.folder)), ec);
    if (ec) return kArcErrorCannotWrite;
    // The folder as it really is: links on the way to it are the caller's
    // own, and the checks against links in entries' paths would refuse them.
    folder = fs::weakly_canonical(folder, ec);
    if (ec) return kArcErrorCannotWrite;
    const std::string base = folder.lexically_normal().string();
    // A folder that is "/" already ends in a slash.
    const std::string prefix = base.empty() || base.back() == '/' ? base : base + "/";
    archive* w = archive_write_disk_new();
    // Restores times, refuses to write through links already on disk, and refuses ".." in the
    // paths it is handed.
    archive_write_disk_set_options(
        w, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    int result = 0;
    int r = Walk(DiskPath(cmd.archive), [&](archive* a, archive_entry* e) {
      const char* raw = archive_entry_pathname(e);
      std::string name = raw ? raw : "";
      if (!Selected(cmd.files, name)) return 0;
      const char* rawLink = archive_entry_hardlink(e);
      std::string link = rawLink ? rawLink : "";
      // The hard link target is checked too, since it names another file under the same folder.
      if (!IsSafeEntryPath(name) || (rawLink && !IsSafeEntryPath(link))) {
        result = kArcErrorUnsafePath;
        return 0;
      }
      const unsigned type = archive_entry_filetype(e);
      // Flat unpacking drops folder entries and keeps last parts, so "a/b.txt" and "c/b.txt" both
      // go to "b.txt".
      if (cmd.flat) {
        if (type == AE_IFDIR) return 0;
        name = BaseName(name);
        if (rawLink) link = BaseName(link);
      }
      // A file may not take the place of the folder itself, and a link may
      // not lead out of it.
      const fs::path target = fs::path(prefix + name).lexically_normal();
      const char* symlink = type == AE_IFLNK ? archive_entry_symlink(e) : nullptr;
      // A non-folder entry whose name normalizes to "." (such as "./") would be written onto the
      // folder itself.
      if ((type != AE_IFDIR && fs::path(name).lexically_normal() == ".") ||
          (type == AE_IFLNK && !IsSafeLinkTarget(name, symlink ? symlink : ""))) {
        result = kArcErrorUnsafePath;
        return 0;
      }
      if (Cancelled(cmd, name, archive_entry_size(e))) return kArcErrorUserCancel;
      // Recorded and skipped: the next entry is still unpacked.
      if (archive_entry_is_encrypted(e) || IsSpecialFile(type)) {
        result = kArcErrorNotSupported;
        return 0;
      }
      // A plain file is written beside its place and moved there once whole,
      // so that a damaged entry never replaces a file stored there before.
      const bool plain = type == AE_IFREG && !rawLink && target.has_filename();
      const std::string part = plain ? UnusedPartName(target) : std::string();
      archive_entry_copy_pathname(e, plain ? part.c_str() : (prefix + name).c_str());
      if (rawLink) archive_entry_copy_hardlink(e, (prefix + link).c_str());
      // The failed header may already have made the temporary file.
      if (archive_write_header(w, e) < ARCHIVE_WARN) {
        if (plain) ::unlink(part.c_str());
        result = kArcErrorCannotWrite;
        return 0;
      }
      bool whole = true;
      const void* block;
      size_t size;
      la_int64_t offset;
      for (;;) {
        const int rc = archive_read_data_block(a, &block, &size, &offset);
        if (rc == ARCHIVE_EOF) break;
        // ARCHIVE_WARN records a checksum error but still writes the block; below that the entry
        // stops.
        if (rc < ARCHIVE_OK) {
          result = kArcErrorFileCrc;  // a warning here is a bad checksum
          whole = false;
        }
        if (rc < ARCHIVE_WARN) break;
        if (archive_write_data_block(w, block, size, offset) < ARCHIVE_WARN) {
          result = kArcErrorCannotWrite;
          whole = false;
          break;
        }
      }
      if (archive_write_finish_entry(w) < ARCHIVE_WARN) {
        if (result == 0) result = kArcErrorCannotWrite;
        whole = false;
      }
      // When the entry is damaged and a file is already stored at the target, the temporary file
      // is removed and the old file stays. When nothing is stored there, even a damaged entry is
      // moved into place, and result already tells of the damage. A failed move of a whole entry
      // is reported as a write error.
      if (plain) {
        std::error_code ec;
        const bool stored = fs::exists(fs::symlink_status(target, ec));
        if ((!whole && stored) || std::rename(part.c_str(), target.c_str()) != 0) {
          ::unlink(part.c_str());
          if (whole) result = kArcErrorCannotWrite;
        }
      }
      // Counts every entry that got past its header, damaged ones included.
      ++count;
      return 0;
    });
    archive_write_close(w);
    archive_write_free(w);
    return r != 0 ? r : result;
  }

  struct Item {
    std::string disk;  // the file on disk
    std::string name;  // its name in the archive (UTF-8)
    bool folder;
  };

  // The files of the list with their names in the archive: a relative item
  // keeps its relative name, an absolute one (or one that climbs with "..")
  // only its last part; folders bring their contents.
  int Collect(const ArcCommand& cmd, std::vector<Item>& items) const {
    const std::string folder = cmd.folder.empty() ? std::string() : DiskPath(cmd.folder);
    for (const std::string& f : cmd.files) {
      const std::string u = DiskPath(f);
      if (u.empty()) continue;
      const bool absolute = u[0] == '/';
      const std::string disk = absolute || folder.empty() ? u : folder + "/" + u;
      std::error_code ec;
      const fs::file_status st = fs::status(disk, ec);
      if (ec || !fs::exists(st)) return kArcErrorFileOpen;
      std::string name = fs::path(u).lexically_normal().generic_string();
      if (cmd.flat || absolute || !IsSafeEntryPath(name)) name = BaseName(disk);
      while (!name.empty() && name.back() == '/') name.pop_back();
      if (fs::is_regular_file(st)) {
        items.push_back({disk, name, false});
      } else if (fs::is_directory(st)) {
        if (!cmd.flat) items.push_back({disk, name, true});
        for (auto it = fs::recursive_directory_iterator(disk, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
          const fs::file_status s = it->symlink_status(ec);
          if (ec) break;
          const std::string rel = it->path().lexically_relative(disk).generic_string();
          if (fs::is_directory(s)) {
            if (!cmd.flat) items.push_back({it->path().string(), name + "/" + rel, true});
          } else if (fs::is_regular_file(s)) {
            items.push_back({it->path().string(), cmd.flat ? it->path().filename().string() : name + "/" + rel, false});
          }
        }
        if (ec) return kArcErrorFileOpen;
      } else {
        return kArcErrorFileOpen;
      }
    }
    return items.empty() ? kArcErrorNoFiles : 0;
  }

  // Returns libarchive's status. The tar forms write restricted pax headers and add one
  // compression filter. None gives ARCHIVE_FATAL, which Compress reads as a write error.
  static int SetFormat(archive* w, ArcWriteFormat f) {
    switch (f) {
      case ArcWriteFormat::Zip:
        archive_write_set_format_zip(w);
        // Names in UTF-8 with the ZIP UTF-8 flag.
        return archive_write_set_format_option(w, "zip", "hdrcharset", "UTF-8");
      case ArcWriteFormat::SevenZip:
        return archive_write_set_format_7zip(w);
      case ArcWriteFormat::Tar:
      case ArcWriteFormat::TarGzip:
      case ArcWriteFormat::TarBzip2:
      case ArcWriteFormat::TarCompress:
        archive_write_set_format_pax_restricted(w);
        if (f == ArcWriteFormat::TarGzip) return archive_write_add_filter_gzip(w);
        if (f == ArcWriteFormat::TarBzip2) return archive_write_add_filter_bzip2(w);
        if (f == ArcWriteFormat::TarCompress) return archive_write_add_filter_compress(w);
        return ARCHIVE_OK;
      case ArcWriteFormat::Cpio:
        return archive_write_set_format_cpio_newc(w);
      case ArcWriteFormat::None:
        break;
    }
    return ARCHIVE_FATAL;
  }

  // Entries follow the order of items. Each gets fixed permissions (0755 for folders, 0644 for
  // files) and the file's modification time and size from stat. Data goes in 64 KiB blocks. The
  // first failure ends the run, and count holds the entries written whole before it.
  int WriteItems(archive* w, const ArcCommand& cmd, const std::vector<Item>& items, int& count) const {
    std::vector<char> buf(65536);
    for (const Item& item : items) {
      struct stat st {};
      if (::stat(item.disk.c_str(), &st) != 0) return kArcErrorFileOpen;
      if (Cancelled(cmd, item.name, item.folder ? 0 : static_cast<std::uint64_t>(st.st_size)))
        return kArcErrorUserCancel;
      std::FILE* in = nullptr;
      if (!item.folder && !(in = std::fopen(item.disk.c_str(), "rb"))) return kArcErrorFileOpen;
      archive_entry* e = archive_entry_new();
      archive_entry_copy_pathname(e, item.name.c_str());
      archive_entry_set_filetype(e, item.folder ? AE_IFDIR : AE_IFREG);
      archive_entry_set_perm(e, item.folder ? 0755 : 0644);
      archive_entry_set_mtime(e, st.st_mtime, 0);
      archive_entry_set_size(e, item.folder ? 0 : st.st_size);
      int r = archive_write_header(w, e) < ARCHIVE_WARN ? kArcErrorCannotWrite : 0;
      archive_entry_free(e);
      while (r == 0 && in) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), in);
        if (n == 0) {
          if (std::ferror(in)) r = kArcErrorFileOpen;
          break;
        }
        if (archive_write_data(w, buf.data(), n) < 0) r = kArcErrorCannotWrite;
      }
      if (in) std::fclose(in);
      if (r) return r;
      ++count;
    }
    return 0;
  }

  // An existing target, even a dangling link, is refused. The archive is written to a temporary
  // file beside it, synced, made 0644 and only then renamed into place. On any failure the
  // temporary file is removed, so the target never holds a partial archive.
  int Compress(const ArcCommand& cmd, ArcWriteFormat format, int& count) {
    const std::string target = DiskPath(cmd.archive);
    if (target.empty()) return kArcErrorCannotWrite;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) return kArcErrorAlreadyExists;
    std::vector<Item> items;
    if (int r = Collect(cmd, items)) return r;
    // Beside the archive, named like the work files the program clears at exit.
    std::string temp = target + ".XXXXXX.tmp";
    // 4 is the length of ".tmp", which must stay after the X's that mkstemps replaces.
    const int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) return kArcErrorCannotWrite;
    archive* w = archive_write_new();
    int r = SetFormat(w, format) < ARCHIVE_WARN || archive_write_open_fd(w, fd) != ARCHIVE_OK ? kArcErrorCannotWrite : 0;
    if (r == 0) r = WriteItems(w, cmd, items, count);
    // A close error counts only when nothing failed before it.
    if (archive_write_close(w) != ARCHIVE_OK && r == 0) r = kArcErrorCannotWrite;
    archive_write_free(w);
    // mkstemps creates the file readable by its owner alone.
    if (r == 0 && (::fsync(fd) != 0 || ::fchmod(fd, 0644) != 0)) r = kArcErrorCannotWrite;
    ::close(fd);
    if (r == 0 && std::rename(temp.c_str(), target.c_str()) != 0) r = kArcErrorCannotWrite;
    if (r != 0) ::unlink(temp.c_str());
    return r;
  }

  ArcStandInProfile profile_;
  bool running_ = false;
  std::map<ArcHandle, OpenArchive> open_;
  ArcHandle nextHandle_ = 1;
};

std::uint16_t Version() {
  const int v = archive_version_number();  // e.g. 3006002
  // Major times 100 plus minor, with the patch dropped: 3006002 gives 3 * 100 + 6 = 306.
  return static_cast<std::uint16_t>(v / 1000000 * 100 + v / 1000 % 1000);
}

}  // namespace

std::unique_ptr<ArchiverModule> MakeArchiverStandIn(ArcStandInProfile profile) {
  // profile is copied rather than moved, since its prefix and readFormats are still read below.
  // Each registered lambda holds the same StandIn, so the StandIn stays alive as long as any of
  // them.
  auto s = std::make_shared<StandIn>(profile);
  auto m = std::make_unique<ArchiverModule>();
  const std::string& p = profile.prefix;
  // The command function is registered under the bare prefix; the others under the prefix plus
  // their name.
  m->Add<ArcMainFn>(p, [s](ArcWindow, const char* line, char* out, std::uint32_t size) {
    return s->Main(line, out, size);
  });
  m->Add<ArcGetVersionFn>(p + "GetVersion", [] { return Version(); });
  m->Add<ArcGetFlagFn>(p + "GetRunning", [s] { return s->running() ? 1 : 0; });
  m->Add<ArcSetOwnerWindowExFn>(p + "SetOwnerWindowEx", [s](ArcWindow w, void*) {
    s->owner = w;
    return 1;
  });
  m->Add<ArcGetFlagFn>(p + "GetBackGroundMode", [s] { return s->background; });
  m->Add<ArcSetFlagFn>(p + "SetBackGroundMode", [s](int on) { return s->background = on ? 1 : 0, 1; });
  m->Add<ArcGetFlagFn>(p + "GetCursorMode", [s] { return s->cursor; });
  m->Add<ArcSetFlagFn>(p + "SetCursorMode", [s](int on) { return s->cursor = on ? 1 : 0, 1; });
  m->Add<ArcGetCursorIntervalFn>(p + "GetCursorInterval", [s] { return s->interval; });
  m->Add<ArcSetCursorIntervalFn>(p + "SetCursorInterval", [s](std::uint16_t v) { return s->interval = v, 1; });
  // Without read formats, only the command and mode functions are offered; listing and checking
  // are not.
  if (profile.readFormats.empty()) return m;
  m->Add<ArcCheckArchiveFn>(p + "CheckArchive", [s](const char* file, int) { return s->CheckArchive(file) ? 1 : 0; });
  m->Add<ArcGetFileCountFn>(p + "GetFileCount", [s](const char* file) { return s->FileCount(file); });
  m->Add<ArcOpenArchiveFn>(p + "OpenArchive", [s](ArcWindow, const char* file, std::uint32_t) { return s->Open(file); });
  m->Add<ArcCloseArchiveFn>(p + "CloseArchive", [s](ArcHandle h) { return s->Close(h); });
  m->Add<ArcFindFirstFn>(p + "FindFirst", [s](ArcHandle h, const char* wild, ArcEntryInfo* info) {
    return s->FindFirst(h, wild, info);
  });
  m->Add<ArcFindNextFn>(p + "FindNext", [s](ArcHandle h, ArcEntryInfo* info) { return s->FindNext(h, info); });
  return m;
}

}  // namespace platform
