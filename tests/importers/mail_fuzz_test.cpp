// Random, mutated and truncated input through every mail reader, decoder and
// date reader: nothing may crash, hang or read outside its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/Helpers.h"
#include "importers/DatulaMailbox.h"
#include "importers/MailHeaders.h"
#include "importers/MailImport.h"
#include "importers/OutlookExpressMailbox.h"
#include "tests/importers/DbxBuilder.h"
#include "tests/importers/MailParserFixture.h"
#include "tests/importers/MailTestUtil.h"

using testing_support::WriteFile;

namespace {

// Applies one to eight random edits, each replacing a byte, inserting a random byte or erasing one
// to four bytes, then cuts one string in four to a random shorter length.
std::string Mutate(std::string s, std::mt19937& rng) {
  // An empty string is returned as it is, because the positions below are taken modulo the size.
  if (s.empty()) return s;
  std::uniform_int_distribution<int> byte(0, 255);
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0: s[at] = static_cast<char>(byte(rng)); break;
      case 1: s.insert(at, 1, static_cast<char>(byte(rng))); break;
      default: s.erase(at, 1 + rng() % 4); break;
    }
    // Stopping once everything is erased keeps the next modulo from dividing by zero.
    if (s.empty()) break;
  }
  // The new length is 0 to size-1, so a cut can leave nothing.
  if (rng() % 4 == 0 && !s.empty()) s.resize(rng() % s.size());  // truncated
  return s;
}

// The length is 0 to max-1, and max must not be zero.
std::string RandomBytes(std::mt19937& rng, std::size_t max) {
  std::string s(rng() % max, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A multipart seed with a folded encoded-word sender, a base64 part, a quoted-printable part and a
// closing "." line.
const std::string kSeedMail =
    "Date: Mon, 1 Dec 2026 10:00:00 +0900\r\nFrom: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <a@b>\r\n"
    "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"q\"\r\n\r\n--q\r\n"
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n5pel5pys\r\n--q\r\n"
    "Content-Type: text/html; charset=shift_jis\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<html><body>=82=A0</body></html>\r\n--q--\r\n.\r\n";

TEST(MailFuzz, ReadersDecodersAndDatesSurviveBrokenInput) {
  MailParserFixture fx;
  // A fixed seed makes every run draw the same inputs.
  std::mt19937 rng(20261214);
  DbxBuilder dbx;
  const std::uint32_t r1 = dbx.Record84(dbx.Chain(std::string(600, 'm')));
  const std::uint32_t r2 = dbx.Record04(dbx.Chain(kSeedMail), 0);
  // Record r2 is reached twice, through a child node and from the root.
  dbx.Root(dbx.Node({{r1, dbx.Node({{r2}}), 1}, {r2}}));
  // Pads the seed to a multiple of 512 bytes, adding a full 512 when it is already one.
  const std::string datula = kSeedMail + std::string(512 - kSeedMail.size() % 512, 'x');
  for (int round = 0; round < 1200; ++round) {
    // Every fifth round feeds random bytes instead of a mutated seed.
    const bool random = round % 5 == 0;
    // The readers that write files (and flush them) get fewer rounds.
    if (round % 20 == 0) {
    WriteFile(fx.Path("f.dbx"), random ? RandomBytes(rng, 4000) : Mutate(dbx.data, rng));
    // Removing the last output means each conversion starts without an o.txt.
    std::filesystem::remove(fx.Path("o.txt"));
    ConvertOe5Dbx(fx.Path("f.dbx"), fx.Path("o.txt"));

    WriteFile(fx.Path("b.mbx"), random ? RandomBytes(rng, 2000) : Mutate(datula, rng));
    // The third index line puts 4294967295, the 32-bit unsigned limit, in both numeric fields.
    WriteFile(fx.Path("b.idx"), Mutate("a\t0\t1\t\r\nb\t1\t3\t\r\nc\t4294967295\t4294967295\t\r\n", rng));
    ConvertDatulaMailbox(fx.Path("b.mbx"), fx.Path("o2.txt"));
    }

    const std::string mail = random ? RandomBytes(rng, 3000) : Mutate(kSeedMail + kSeedMail, rng);
    ConvertNotesExport(mail);
    DecodeBase64(mail);
    DecodeQuotedPrintable(mail);
    // substr from 0 clamps to the length, so short or empty mail needs no check.
    ParseRfc822Date(mail.substr(0, 200));
    ParseNotesPostedDate(mail.substr(0, 60));
    ParseRfc822Date("Date: " + mail.substr(0, 80));
    ParseNiftyMailHeader(round, mail.substr(0, 50), "From: " + mail.substr(0, 60), "Subject: " + mail.substr(0, 9));
    // Both markers cycle every six rounds, covering every pairing of start and end marker.
    mailEndMarker = round % 2 ? "." : "";
    mailStartMarker = round % 3 ? "" : "Date:";
    platform::StringList lines = mailtest::Lines(mail);
    // Round 77 passes 2, round 22 passes 20, and most rounds pass 0.
    ParseMailFile(round % 7 == 0 ? 2 : (round % 11 == 0 ? 20 : 0), lines);
    if (round % 20 == 0) {
      WriteFile(fx.Path("m.mbx"), mail);
      ConvertMyMailerFile(10, lines, fx.Path("m.mbx"));
    }
  }
  // Endless headers and an unclosed boundary.
  App().MailOption = "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t";
  std::string endless = "Content-Type: multipart/mixed; boundary=\"u\"\r\n";
  for (int i = 0; i < 20000; ++i) endless += " folded continuation\r\n";
  endless += "\r\n--u\r\nContent-Type: text/plain\r\n\r\nopen part";
  platform::StringList lines = mailtest::Lines(endless);
  // The loop leaves "." from round 1199, so both markers are cleared first.
  mailStartMarker.clear();
  mailEndMarker.clear();
  // The parse must finish on 20000 folded lines and an open part.
  EXPECT_EQ(ParseMailFile(0, lines), 1);
  // The log filled over all rounds is emptied.
  App().mailLogList.Clear();
}

}  // namespace
