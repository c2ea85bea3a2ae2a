#include "boards/MessageLog.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "boards/InstallDateRun.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/InstallPipeline.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

std::int64_t BbsNumberValue(std::string_view text) {
  if (!IsNumberString(text)) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  bool negative = false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c == '-') negative = true;
    if (c < '0' || c > '9') continue;
    const int d = c - '0';
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return negative ? -v : v;
}

namespace {

// The last position of each number, in one flat table (open addressing):
// one look-up touches one place, where a node-based map touches two.
class LastPositions {
 public:
  explicit LastPositions(const std::vector<std::int64_t>& numbers) {
    std::size_t size = 16;
    while (size < numbers.size() * 2) size *= 2;
    mask_ = size - 1;
    slots_.assign(size, Slot{0, kNone});
    for (std::size_t i = 0; i < numbers.size(); ++i)
      slots_[Place(numbers[i])] = Slot{numbers[i], static_cast<std::uint32_t>(i)};
  }
  // kNone when the number is not in the list.
  std::uint32_t Of(std::int64_t number) const { return slots_[Place(number)].position; }

  static constexpr std::uint32_t kNone = UINT32_MAX;

 private:
  struct Slot {
    std::int64_t number;
    std::uint32_t position;
  };
  // The slot of the number, or the empty slot where it would go.
  std::size_t Place(std::int64_t number) const {
    std::size_t i = static_cast<std::size_t>((static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ULL) >> 32) & mask_;
    while (slots_[i].position != kNone && slots_[i].number != number) i = (i + 1) & mask_;
    return i;
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Calls answers(m, k) for every position m upward, k being the position the
// record answers: the last position of its parent's number, when that stands
// above it, or else n, a root above every thread. Numbers that lie close
// together, as a board's do, are looked up in a table indexed by the number
// itself: a tenth of the hash table's size, and in the numbers' own order.
// That loop takes no branch on the parents: replies answer records here and
// there, and a mispredicted branch would hold back the table reads of the
// next records while this one's is still on its way.
template <class Answers>
void ForEachParent(const std::vector<std::int64_t>& numbers, const std::vector<std::optional<std::int64_t>>& parents,
                   Answers&& answers) {
  constexpr std::uint32_t kNone = LastPositions::kNone;
  const std::size_t n = numbers.size();
  const auto root = static_cast<std::uint32_t>(n);
  if (n == 0) return;
  const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
  const std::int64_t low = *lo, high = *hi;
  const auto offset = [low](std::int64_t v) { return static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(low); };
  const std::uint64_t top = offset(high);
  if (top < 4 * static_cast<std::uint64_t>(n)) {
    std::vector<std::uint32_t> table(static_cast<std::size_t>(top) + 1, kNone);
    for (std::size_t i = 0; i < n; ++i) table[offset(numbers[i])] = static_cast<std::uint32_t>(i);
    for (std::size_t m = 0; m < n; ++m) {
      // A number out of the table's range, or none, reads place 0 and is
      // then dropped; the choices are masks, which the compiler keeps.
      const std::uint64_t at = offset(parents[m].value_or(low));
      const std::uint64_t known = static_cast<std::uint64_t>(parents[m].has_value() & (at <= top));
      const std::uint32_t k = table[at & (0 - known)];
      const std::uint32_t take = static_cast<std::uint32_t>(known & (k > m) & (k != kNone));
      answers(m, root ^ ((k ^ root) & (0 - take)));
    }
  } else {
    const LastPositions lastOf(numbers);
    for (std::size_t m = 0; m < n; ++m) {
      const std::uint32_t k = parents[m] ? lastOf.Of(*parents[m]) : kNone;
      answers(m, k != kNone && k > m ? k : root);
    }
  }
}

}  // namespace

std::vector<std::uint32_t> ThreadOrder(const std::vector<std::int64_t>& numbers,
                                       const std::vector<std::optional<std::int64_t>>& parents) {
  const std::size_t n = numbers.size();
  // Each record's place follows from the sizes of the threads under the
  // records: a reply stands right after the record it answers and the whole
  // threads of its older replies, and a thread starts where the one before
  // it ends (the threads are the replies of the root at n). No lists of
  // replies are walked, no branch depends on the records, and every pass
  // reads the positions in turn.
  //
  // A reply stands below the record it answers, so one pass upward has added
  // every thread's size into its parent's before the parent passes its own on.
  const auto parentOf = std::make_unique_for_overwrite<std::uint32_t[]>(n);  // each is written below
  std::vector<std::uint32_t> slot(n + 1, 1);
  ForEachParent(numbers, parents, [&](std::size_t m, std::uint32_t k) {
    parentOf[m] = k;
    slot[k] += slot[m];
  });
  // Downward, oldest first: a record meets its parent's slot after the parent
  // has taken its place, and from then on holds the place for its own next
  // reply; older replies come first, as they stand higher.
  slot[n] = 0;
  std::vector<std::uint32_t> order(n);
  for (std::size_t m = n; m-- > 0;) {
    const std::uint32_t k = parentOf[m];
    const std::uint32_t place = slot[k];
    slot[k] = place + slot[m];
    slot[m] = place + 1;
    order[place] = static_cast<std::uint32_t>(m);
  }
  return order;
}

namespace {

// The key values of one record, read in one pass over its key lines (the
// first line of each prefix counts).
struct Keys {
  std::string_view no, pno, title, name, date, url;
};

Keys ReadKeys(const platform::StringList& list, const BbsRecord& r) {
  Keys k;
  bool seen[6] = {};
  const std::pair<std::string_view, std::string_view Keys::*> prefixes[] = {
      {"No=", &Keys::no},     {"PNo=", &Keys::pno},   {"Title=", &Keys::title},
      {"Name=", &Keys::name}, {"Date=", &Keys::date}, {"Url=", &Keys::url}};
  for (std::size_t i = r.keyBegin; i < r.keyEnd; ++i) {
    const std::string_view line(list[i]);
    for (std::size_t p = 0; p < 6; ++p)
      if (!seen[p] && line.substr(0, prefixes[p].first.size()) == prefixes[p].first) {
        k.*prefixes[p].second = line.substr(prefixes[p].first.size());
        seen[p] = true;
        break;
      }
  }
  return k;
}

// The lines of a record's text block, each given to line in three pieces.
template <class Line>
void BlockLines(const platform::StringList& list, const BbsRecord& r, const Keys& keys, Line&& line) {
  static constexpr std::string_view kRule = "============================================";  // 44
  const auto& [no, pno, title, writer, date, url] = keys;
  line(kRule, {}, {});
  const bool nameAsTitle = title.empty() && !writer.empty();
  line(no, ". ", nameAsTitle ? writer : title);
  if (!date.empty()) line(" ", date, {});
  if (!writer.empty() && !nameAsTitle) line(" ", writer, {});
  if (!url.empty()) line(url, {}, {});
  line({}, {}, {});
  for (std::size_t i = r.bodyBegin; i < r.end; ++i) line(BbsBodyText(list[i]), {}, {});
  line({}, {}, {});
}

// How many bytes of text are CR or LF: sixteen bytes at a time, each lane
// counting its hits (a compare gives -1 where it holds) until it might
// overflow.
std::size_t CountLineEnds(std::string_view text) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const char* p = text.data();
  std::size_t left = text.size(), n = 0;
  while (left >= 16) {
    Bytes lanes = {};
    for (std::size_t round = 0; round < 255 && left >= 16; ++round, p += 16, left -= 16) {
      Bytes v;
      std::memcpy(&v, p, 16);
      lanes -= reinterpret_cast<Bytes>((v == '\r') | (v == '\n'));
    }
    for (int i = 0; i < 16; ++i) n += lanes[i];
  }
  for (; left > 0; ++p, --left) n += (*p == '\r') + (*p == '\n');
  return n;
}

std::string PadNumber(std::string_view text) {
  return text.size() >= 5 ? std::string(text) : std::string(5 - text.size(), '0') + std::string(text);
}

// Whole characters of text within bytes [start, start + length) (1-based),
// as the message-log file takes date parts; a character cut by the range is
// left out.
std::string CharsInRange(std::string_view text, std::size_t start, std::size_t length) {
  std::string out;
  const std::size_t from = start - 1, to = from + length;
  platform::ForEachSjisChar(text, [&](std::size_t i, std::size_t n) {
    if (i >= from && i + n <= to) out.append(text.substr(i, n));
  });
  return out;
}

// The name field of the message-log file: 17 bytes, a longer name cut on a
// character boundary to at most 16 bytes, then blanks.
std::string NameField(std::string_view name) {
  std::string out(name.size() < 17 ? name : platform::SjisHead(name, 16));
  out.resize(17, ' ');
  return out;
}

void WriteMessageLog(const platform::StringList& list, const std::vector<const BbsRecord*>& order,
                     const std::string& name) {
  const AppState& a = App();
  const std::string folder = FindAnsiStrItem(a.NifWebOption, '\t', 6);
  platform::StringList out;
  for (const BbsRecord* record : order) {
    const BbsRecord& r = *record;
    const Keys keys = ReadKeys(list, r);
    const std::string_view date = keys.date;
    const std::string_view pno = keys.pno;
    out.Add(PadNumber(keys.no) + "/99999" + std::string(11, ' ') + NameField(keys.name) +
            std::string(keys.title));
    std::string line2 = "(99)   " + CharsInRange(date, 3, 2) + "/" + CharsInRange(date, 7, 2) + "/" +
                        CharsInRange(date, 11, 2) + " " + CharsInRange(date, 23, 2) + ":" +
                        CharsInRange(date, 27, 2);
    if (!pno.empty() && pno != "0") line2 += "  " + PadNumber(pno) + J("へのコメント");
    out.Add(line2);
    out.Add("");
    for (std::size_t i = r.bodyBegin; i < r.end; ++i) out.Add(std::string(BbsBodyText(list[i])));
    out.Add(" \x08");
  }
  const std::string dir = platform::SjisPathToDisk(folder);
  const std::string path = platform::JoinPath(dir, platform::DiskFileName(DocumentFileName(name), ".LOG"));
  // The folder may be a link to one elsewhere, as the other output folders may.
  if (!platform::DirectoryExists(dir)) {
    ShowStatus(J("ＴＴＹ形式ﾛｸﾞを出力できませんでした。(") + folder + ")");
    return;
  }
  // One run can build several texts of one name (the topics of a community,
  // the connections of a terminal log, the CMN logs of one board): the first
  // replaces the file of an earlier run, the later ones are added at its end,
  // none of a failed addition staying. Read back and written again whole, the
  // file would be written once for each text, growing each time.
  const std::string text = out.Text();
  const bool written = WrittenEarlierInRun(path) ? platform::AppendToFile(path, text)
                                                 : platform::WriteFileAtomic(path, text);
  if (!written) {
    ShowStatus(J("ＴＴＹ形式ﾛｸﾞを出力できませんでした。(") + folder + ")");
    return;
  }
  NoteWrittenInRun(path);
}

}  // namespace

bool MakeBbsLog(LogOption option, int& counter, const std::string& name) {
  AppState& a = App();
  a.importTitle = GetBbsTitle();
  const platform::StringList& list = a.BBSLogList;
  // The text made before goes first: it is replaced below, and kept while
  // this one is built a large log's text would be held twice.
  a.bbsLogTextList = platform::StringList();

  // Each record's text block is written while its lines are at hand, in the
  // list's order, as text with CR LF after each line; the document's text is
  // then the blocks put together in the order asked for. The thread order
  // scatters the records over the list: the blocks are read in place of the
  // list's lines and the records, and the records are sorted and threaded by
  // index in arrays of their own. The keys are read again where the rare
  // cases need them.
  const std::string mode = FindAnsiStrItem(option.text, '\t', 4);
  const bool byThread = mode == "1";
  struct Ranked {
    std::int64_t number;
    std::uint32_t index;
  };
  std::vector<Ranked> sorted;
  std::vector<BbsRecord> records;
  std::string blocks;
  std::vector<std::size_t> blockStart;  // record i's block: [blockStart[i], blockStart[i + 1])
  std::vector<std::optional<std::int64_t>> parentOf;  // by thread: each record's parent number
  bool crLfText = true;  // no line of the blocks holds a CR or LF of its own
  std::size_t orderedLines = 0;
  {
    // The blocks take about what the list holds: room made once, not by
    // doubling a long text again and again.
    std::size_t bytes = 0;
    if (const std::string* held = list.HeldText()) bytes = held->size();
    else
      for (const std::string& line : list) bytes += line.size() + 2;
    blocks.reserve(bytes + bytes / 4);
  }
  const std::size_t headerEnd = ForEachBbsRecord(list, [&](const BbsRecord& r) {
    if (r.keyBegin < r.end) {
      const Keys k = ReadKeys(list, r);
      sorted.push_back({BbsNumberValue(k.no), static_cast<std::uint32_t>(records.size())});
      records.push_back(r);
      blockStart.push_back(blocks.size());
      std::size_t lines = 0;
      BlockLines(list, r, k, [&blocks, &lines](std::string_view x, std::string_view y, std::string_view z) {
        blocks.append(x).append(y).append(z).append("\r\n");
        ++lines;
      });
      crLfText = crLfText && CountLineEnds(std::string_view(blocks).substr(blockStart.back())) == 2 * lines;
      orderedLines += r.end - r.begin + 1;
      if (byThread) {
        const std::string_view pno = platform::SjisHead(k.pno, 500);
        parentOf.push_back(IsNumberString(pno) ? std::optional(BbsNumberValue(pno)) : std::nullopt);
      }
    }
  });
  orderedLines += headerEnd;
  blockStart.push_back(blocks.size());
  TestLogInt("logInCount", static_cast<std::int32_t>(std::min<std::size_t>(records.size(), INT32_MAX)));
  if (records.empty()) {
    a.bbsLogTextList.Clear();
    return false;
  }

  // BufList: the records sorted by their numbers as item 4 asks.
  if (mode == "2") {
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ranked& x, const Ranked& y) {
      if ((x.number == 0) != (y.number == 0)) return x.number == 0;
      return x.number < y.number;
    });
  } else if (mode == "1") {
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ranked& x, const Ranked& y) {
      if ((x.number == 0) != (y.number == 0)) return y.number == 0;
      return x.number > y.number;
    });
  } else {
    // Newest first; records numbered 0 keep their places.
    std::vector<Ranked> others;
    for (const Ranked& e : sorted)
      if (e.number != 0) others.push_back(e);
    std::stable_sort(others.begin(), others.end(),
                     [](const Ranked& x, const Ranked& y) { return x.number > y.number; });
    std::size_t next = 0;
    for (Ranked& e : sorted)
      if (e.number != 0) e = others[next++];
  }
  if (debugMode) {
    platform::StringList buf;
    for (std::size_t i = 0; i < headerEnd; ++i) buf.Add(list[i]);
    for (const Ranked& e : sorted)
      for (std::size_t i = records[e.index].begin; i <= records[e.index].end; ++i) buf.Add(list[i]);
    buf.SaveToFile(platform::JoinPath(workDir, "BufList1.txt"));
  }

  // The records' indexes in the order of the text.
  std::vector<std::uint32_t> order(sorted.size());
  if (byThread) {
    std::vector<std::int64_t> numbers(sorted.size());
    std::vector<std::optional<std::int64_t>> parents(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      numbers[i] = sorted[i].number;
      parents[i] = parentOf[sorted[i].index];
    }
    const std::vector<std::uint32_t> places = ThreadOrder(numbers, parents);
    for (std::size_t k = 0; k < places.size(); ++k) order[k] = sorted[places[k]].index;
  } else {
    for (std::size_t k = 0; k < sorted.size(); ++k) order[k] = sorted[k].index;
  }

  if (debugMode)
    for (const std::uint32_t i : order) TestLogStr("BBSNo", std::string(ReadKeys(list, records[i]).no));
  // The text blocks, then an empty line.
  if (crLfText) {
    std::string text;
    text.reserve(blocks.size() + 2);
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k + kAhead < order.size()) {
        // A block spans two or three cache lines.
        const std::size_t ahead = blockStart[order[k + kAhead]], last = blocks.size() - 1;
        __builtin_prefetch(blocks.data() + ahead);
        __builtin_prefetch(blocks.data() + std::min(ahead + 64, last));
        __builtin_prefetch(blocks.data() + std::min(ahead + 128, last));
      }
      const std::size_t i = order[k];
      text.append(blocks, blockStart[i], blockStart[i + 1] - blockStart[i]);
    }
    text += "\r\n";
    a.bbsLogTextList.AdoptCrLfText(std::move(text));
  } else {
    std::vector<std::string> text;
    text.reserve(4 * order.size() + list.Count() + 1);
    const auto line = [&text](std::string_view x, std::string_view y, std::string_view z) {
      text.emplace_back(x).append(y).append(z);
    };
    for (const std::uint32_t i : order) BlockLines(list, records[i], ReadKeys(list, records[i]), line);
    text.emplace_back();
    a.bbsLogTextList = platform::StringList(std::move(text));
  }
  TestLogInt("BufList->Count", static_cast<std::int32_t>(std::min<std::size_t>(orderedLines, INT32_MAX)));
  a.editStrList.AddLinesOf(a.bbsLogTextList);
  ++counter;

  if (FindAnsiStrItem(a.NifWebOption, '\t', 5) == "1" && !FindAnsiStrItem(a.NifWebOption, '\t', 6).empty()) {
    std::vector<const BbsRecord*> ordered;
    ordered.reserve(order.size());
    for (const std::uint32_t i : order) ordered.push_back(&records[i]);
    WriteMessageLog(list, ordered, name);
  }
  return true;
}
