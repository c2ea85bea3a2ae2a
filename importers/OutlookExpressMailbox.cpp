#include "importers/OutlookExpressMailbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>

#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/DiskName.h"

namespace {

constexpr std::uint64_t kRootOffset = 228;
constexpr std::size_t kBlockBytes = 512;
// One message is cut here (the size of the reader's message buffer).
constexpr std::size_t kMaxMessageBytes = 10'000'000;

struct Block {
  std::uint32_t self = 0, count = 0, next = 0;
};

bool ReadBlockHead(const DbxFile& f, std::uint32_t at, Block& b) {
  return f.U32(at, b.self) && f.U32(std::uint64_t{at} + 8, b.count) && f.U32(std::uint64_t{at} + 12, b.next);
}

// Adds the block's message bytes; false when they cannot all be read or the
// count is above a block's size (the message ends there).
bool AppendBlockBytes(const DbxFile& f, std::uint32_t at, const Block& b, std::string& message) {
  if (b.count > kBlockBytes) return false;
  const std::size_t room = kMaxMessageBytes - message.size();
  const std::size_t n = std::min<std::size_t>(b.count, room);
  const std::size_t old = message.size();
  message.resize(old + n);
  if (!f.Read(std::uint64_t{at} + 16, message.data() + old, n)) {
    message.resize(old);
    return false;
  }
  return message.size() < kMaxMessageBytes;
}

void ShowCannotOpen() {
  platform::MsgBox(J("ファイルが開けません"), J("エラー"), platform::MB_OK | platform::MB_ICONERROR);
  SetBusyCursor(false);
}

}  // namespace

DbxFile::~DbxFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool DbxFile::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool DbxFile::Read(std::uint64_t offset, void* out, std::size_t n) const {
  if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool DbxFile::U32(std::uint64_t offset, std::uint32_t& value) const {
  unsigned char b[4];
  if (!Read(offset, b, 4)) return false;
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

bool DbxFile::U8(std::uint64_t offset, std::uint8_t& value) const { return Read(offset, &value, 1); }

void WalkDbxIndex(DbxFile& file, std::uint32_t node, platform::StringList& list) {
  auto u32 = [&](std::uint64_t at) {
    std::uint32_t v = 0;
    return file.U32(at, v) ? v : 0u;
  };
  struct Frame {
    std::uint32_t node;
    int count;
    int next;  // -1 before the left child
  };
  std::unordered_set<std::uint32_t> walked;
  std::vector<Frame> stack;
  // The nodes of a sound tree lie apart, each taking at least its 24 header
  // bytes and 12 bytes an entry: nodes that claim more bytes than the file
  // holds overlap, as in a damaged file whose offsets lead into message text
  // (where every few bytes would read as another node). The walk ends there.
  std::uint64_t claimed = 0;
  bool overlapping = false;
  auto enter = [&](std::uint32_t n) {
    if (!walked.insert(n).second) return;  // a tree that leads back: that branch ends
    std::uint8_t raw = 0;
    file.U8(std::uint64_t{n} + 17, raw);
    const int count = raw >= 128 ? 0 : raw;
    claimed += 24 + 12 * static_cast<std::uint64_t>(count);
    if (claimed > file.Size()) {
      overlapping = true;
      return;
    }
    stack.push_back({n, count, -1});
  };
  enter(node);
  while (!stack.empty() && !overlapping) {
    const std::size_t top = stack.size() - 1;
    const std::uint32_t n = stack[top].node;
    if (stack[top].next < 0) {
      stack[top].next = 0;
      if (static_cast<std::int32_t>(u32(std::uint64_t{n} + 20)) > 0) enter(u32(std::uint64_t{n} + 8));
      continue;
    }
    if (stack[top].next >= stack[top].count) {
      stack.pop_back();
      continue;
    }
    const std::uint64_t entry = std::uint64_t{n} + 24 + 12ull * static_cast<unsigned>(stack[top].next++);
    list.Add(std::to_string(u32(entry)));
    if (static_cast<std::int32_t>(u32(entry + 8)) > 0) enter(u32(entry + 4));
  }
}

void ConvertOe5Dbx(const std::string& path, const std::string& outPath, std::vector<std::size_t>* sizes) {
  DbxFile f;
  if (!f.Open(path)) {
    ShowCannotOpen();
    return;
  }
  SetBusyCursor(true);
  std::uint32_t root = 0;
  f.U32(kRootOffset, root);
  platform::StringList records;
  WalkDbxIndex(f, root, records);
  std::unordered_set<std::uint32_t> usedRecords, usedBlocks;
  std::string message;
  for (const std::string& text : records) {
    const auto r = static_cast<std::uint32_t>(std::stoul(text));
    if (r == 0 || !usedRecords.insert(r).second) continue;
    std::uint8_t kind = 0;
    if (!f.U8(std::uint64_t{r} + 24, kind)) break;
    if (kind != 0x84 && kind != 0x04) break;
    unsigned char header[104];
    if (!f.Read(r, header, sizeof header)) break;
    std::uint32_t field24 = 0;
    f.U32(std::uint64_t{r} + 24, field24);
    std::uint32_t at = 0;
    Block b;
    if (kind == 0x84) {
      at = field24 >> 8;
      if (!ReadBlockHead(f, at, b)) break;
    } else {
      std::uint32_t first = 0, second = 0;
      f.U32(std::uint64_t{r} + 96, first);
      f.U32(std::uint64_t{r} + 100, second);
      at = first;
      if (!ReadBlockHead(f, at, b) || b.self != at) {
        at = second;
        if (!ReadBlockHead(f, at, b)) break;
      }
    }
    if (field24 == 0 || b.self == 0 || b.self != at || !usedBlocks.insert(at).second) continue;
    message.clear();
    bool more = AppendBlockBytes(f, at, b, message);
    while (more && b.next != 0) {
      const std::uint32_t next = b.next;
      if (!ReadBlockHead(f, next, b) || b.self != next || !usedBlocks.insert(next).second) break;
      more = AppendBlockBytes(f, next, b, message);
    }
    if (sizes) sizes->push_back(message.size());
    message += "\n\r";
    if (!platform::AppendToFile(outPath, message)) {
      // The messages before it, and a part of this one, may have gone in: a
      // mailbox cut short is not imported as though it were whole. The
      // message names the work file (a full disk), not the mailbox, which
      // was read well.
      ::unlink(outPath.c_str());
      SetBusyCursor(false);
      throw platform::AppError(platform::DiskPathToSjis(outPath) + J("を保存できませんでした。"));
    }
  }
}
