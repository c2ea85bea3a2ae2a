// Mail import over a Netscape-style mailbox of Japanese mails (ISO-2022-JP
// text, UTF-8 base64 text with an HTML version, Shift_JIS quoted-printable,
// mails with a base64 attachment): LoadMailbox and ParseMailFile with the
// installs counted, against the same mails through ConvertToShiftJis alone.
// Goal: the import runs at 60 % or more of the converter-alone speed, and
// its time grows linearly from 5 MB to 50 MB.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/Memory.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "importers/MailImport.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"

namespace {

// Encodes three input bytes at a time into four alphabet characters and puts a CRLF after every 76
// output characters. A trailing one or two bytes are padded with '=', and the result always ends
// with CRLF. Example: "ab" gives v = 0x616200, which encodes as "YWI=".
std::string Base64(std::string_view in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0, col = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                 static_cast<unsigned char>(in[i + 2]);
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    // col counts characters on the current output line, so 19 groups of four fill a line.
    if ((col += 4) == 76) out += "\r\n", col = 0;
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                 (i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) << 8 : 0);
    out += {k[v >> 18], k[(v >> 12) & 63], i + 1 < in.size() ? k[(v >> 6) & 63] : '=', '='};
  }
  return out + "\r\n";
}

// Quoted-printable: bytes of 0x80 and above, and '=', become "=" followed by two uppercase hex
// digits, so 0x82 gives "=82". CR and LF pass through and reset the column.
std::string Qp(std::string_view in) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  std::size_t col = 0;
  for (unsigned char c : in) {
    if (c == '\r' || c == '\n') {
      out += static_cast<char>(c);
      col = 0;
      continue;
    }
    // Once a line has 72 columns, a soft break "=\r\n" goes in before the next byte.
    if (col >= 72) out += "=\r\n", col = 0;
    if (c >= 0x80 || c == '=') out += {'=', hex[c >> 4], hex[c & 15]}, col += 3;
    else out += static_cast<char>(c), ++col;
  }
  return out;
}

// Repeats one line, which carries the seed number, until the text reaches at least `bytes`. The
// result can therefore run past `bytes` by up to one line.
std::string Prose(std::size_t bytes, int seed) {
  const std::string line =
      "本日の会議の議事録をお送りします。第" + std::to_string(seed) +
      "回の打ち合わせでは、来期の予算と人員計画について話し合いました。詳細は http://example.jp/minutes/ をご覧ください。\r\n";
  std::string s;
  while (s.size() < bytes) s += line;
  return s;
}

// text is the mails joined in order, and mails[i] and charsets[i] belong to the same mail.
struct Mailbox {
  std::string text;                  // the mailbox file
  std::vector<std::string> mails;    // each mail as it stands in the file
  std::vector<std::string> charsets; // the charset the converter-alone run passes
};

// Adds mails until the text reaches target, so the last mail carries it past target. Every mail
// begins with "From - ", the start marker the import setup sets, and its day cycles through 1 to
// 28.
Mailbox MakeMailbox(std::size_t target) {
  Mailbox box;
  for (int i = 0; box.text.size() < target; ++i) {
    const std::string date = "Date: Mon, " + std::to_string(1 + i % 28) + " Dec 2026 10:00:00 +0900\r\n";
    // Only the first 16 and 28 characters of each base64 encoding go into the From and Subject
    // encoded words.
    const std::string head = "From - Mon Dec 14 2026\r\n" + date + "From: =?ISO-2022-JP?B?" +
                             Base64(platform::ConvertEncoding("山田太郎", "UTF-8", "ISO-2022-JP")).substr(0, 16) +
                             "?= <taro@example.jp>\r\nSubject: =?UTF-8?B?" + Base64("会議の件 " + std::to_string(i)).substr(0, 28) +
                             "?=\r\nMIME-Version: 1.0\r\n";
    const std::string prose = Prose(24000, i);
    std::string mail, charset;
    // i % 4 picks the kind of mail. Case 0 is all the prose in ISO-2022-JP. Case 1 is base64 UTF-8
    // plain text plus its HTML version. Case 2 is Shift_JIS quoted-printable. The default case is
    // a short ISO-2022-JP text with a base64 attachment.
    switch (i % 4) {
      case 0:
        mail = head + "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" +
               platform::ConvertEncoding(prose, "UTF-8", "ISO-2022-JP");
        charset = "iso-2022-jp";
        break;
      case 1:
        mail = head + "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\n"
                      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64(prose.substr(0, 12000)) +
               "--alt\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64("<html><body><p>" + prose.substr(0, 12000) + "</p></body></html>") + "--alt--\r\n";
        charset = "utf-8";
        break;
      case 2:
        mail = head + "Content-Type: text/plain; charset=Shift_JIS\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
               Qp(platform::Utf8ToSjis(prose.substr(0, 12000))) + "\r\n";
        charset = "shift_jis";
        break;
      default: {
        std::string image(18000, '\0');
        // The attachment bytes follow k * 131 + i, kept to its low byte, so each mail's attachment
        // differs.
        for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<char>(k * 131 + i);
        mail = head + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n--mix\r\n"
                      "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" +
               platform::ConvertEncoding(prose.substr(0, 6000), "UTF-8", "ISO-2022-JP") +
               "--mix\r\nContent-Type: image/jpeg; name=\"a.jpg\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64(image) + "--mix--\r\n";
        charset = "iso-2022-jp";
      }
    }
    // The text gets a copy of the mail before the mail is moved into the list.
    box.text += mail;
    box.mails.push_back(std::move(mail));
    box.charsets.push_back(charset);
  }
  return box;
}

// Builds one mailbox per size in MB and caches it for the process, so both benchmarks and any
// repeat share it. For example, 5 becomes 5 << 20 = 5,242,880 bytes. References stay valid after
// later emplaces, because std::map does not move its nodes.
const Mailbox& Box(std::size_t mb) {
  static std::map<std::size_t, Mailbox> boxes;
  auto it = boxes.find(mb);
  if (it == boxes.end()) it = boxes.emplace(mb, MakeMailbox(mb << 20)).first;
  return it->second;
}

// The options of the mailbox imports measured here (item 11 "1": no wait
// between mails), "From - " mails, and builds counted in installs, not made.
void SetUpImportCountingBuilds(int& installs) {
  App().MailOption = "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t";
  App().lineStrLength = 15;
  mailStartMarker = "From - ";
  mailEndMarker.clear();
  // The hook captures the caller's counter by reference. Each install adds one to it and returns
  // 1.
  MailParserHooks().Install = [&installs](int) { return ++installs, 1; };
  MailParserHooks().Wait = [](double) {};
}

void BM_ImportMailbox(benchmark::State& state) {
  const std::size_t mb = static_cast<std::size_t>(state.range(0));
  const Mailbox& box = Box(mb);
  const std::string dir = std::filesystem::temp_directory_path() / "folivant_bench_mail";
  std::filesystem::create_directories(dir);
  workDir = dir;
  const std::string path = dir + "/inbox";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before LoadMailbox reads it.
  std::ofstream(path, std::ios::binary) << box.text;
  int installs = 0;
  SetUpImportCountingBuilds(installs);
  {  // one untimed run first, as the large case runs once
    platform::StringList lines;
    LoadMailbox(0, lines, path);
    ParseMailFile(0, lines);
    // Zeroed so the counter covers only the timed runs.
    installs = 0;
  }
  for (auto _ : state) {
    platform::StringList lines;
    LoadMailbox(0, lines, path);
    benchmark::DoNotOptimize(ParseMailFile(0, lines));
  }
  // Counts the bytes of the same mailbox text as the converter-alone run, so the two MB/s figures
  // can be compared directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * box.text.size()));
  state.counters["mails"] = static_cast<double>(box.mails.size());
  // Installs per import, which should match the mails counter.
  state.counters["installs"] = static_cast<double>(installs) / static_cast<double>(state.iterations());
  std::filesystem::remove_all(dir);
}

void BM_ConverterAlone(benchmark::State& state) {
  const Mailbox& box = Box(static_cast<std::size_t>(state.range(0)));
  // Each mail goes to the converter whole, with the charset recorded for it, and the mailbox is
  // never parsed.
  for (auto _ : state)
    for (std::size_t i = 0; i < box.mails.size(); ++i)
      benchmark::DoNotOptimize(ConvertToShiftJis(box.mails[i], box.charsets[i]));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * box.text.size()));
  state.counters["mails"] = static_cast<double>(box.mails.size());
}

// The import of a mailbox of 100 MB, three times in one process: the peak
// resident size, and the heap in use after each, which must not grow. The
// mailbox is made by a child process, so that the figures are the import's.
void BM_ImportMailbox100MBMemory(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path() / "folivant_bench_mail_memory";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/inbox";
  // The child builds and writes the 100 MB mailbox and leaves with _exit, so building it adds
  // nothing to the parent's resident or peak size. The parent waits until the file is written.
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream(path, std::ios::binary) << MakeMailbox(std::size_t{100} << 20).text;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  workDir = dir;
  int installs = 0;
  SetUpImportCountingBuilds(installs);
  std::printf("mailbox of %.1f MB: resident %.1f MB before the import\n",
              static_cast<double>(std::filesystem::file_size(path)) / 1048576.0, bench_support::ResidentMb());
  double first = 0, last = 0;
  int run = 0;
  for (auto _ : state) {
    {
      platform::StringList lines;
      LoadMailbox(0, lines, path);
      benchmark::DoNotOptimize(ParseMailFile(0, lines));
    }
    // Timing stops while memory is read and printed. The line list has already been freed at the
    // end of the block above, so the heap figure reflects what the import left behind.
    state.PauseTiming();
    const double heap = bench_support::HeapInUseMb();
    if (run == 0) first = heap;
    last = heap;
    // installs is printed as the number of mails, then zeroed for the next import.
    std::printf("import %d: resident %.1f MB, peak %.1f MB, heap in use %.2f MB, %d mails\n", ++run,
                bench_support::ResidentMb(), bench_support::PeakResidentMb(), heap, installs);
    installs = 0;
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = bench_support::PeakResidentMb();
  // The last heap reading minus the first, taken over the three imports.
  state.counters["heap_growth_MB"] = last - first;
  std::filesystem::remove_all(dir);
}

}  // namespace

// The 5 MB and 50 MB sizes together check that the time grows linearly.
BENCHMARK(BM_ImportMailbox)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConverterAlone)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);
// Exactly three iterations, matching the three imports the memory figures describe.
BENCHMARK(BM_ImportMailbox100MBMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
