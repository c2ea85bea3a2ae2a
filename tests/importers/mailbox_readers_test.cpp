#include <gtest/gtest.h>

#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "importers/DatulaMailbox.h"
#include "importers/MailImport.h"
#include "importers/MailParser.h"
#include "importers/OutlookExpressMailbox.h"
#include "tests/importers/DbxBuilder.h"
#include "tests/importers/MailParserFixture.h"
#include "tests/importers/MailTestUtil.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

std::string Convert(MailParserFixture& fx, const DbxBuilder& b) {
  WriteFile(fx.Path("in.dbx"), b.data);
  std::filesystem::remove(fx.Path("out.txt"));
  ConvertOe5Dbx(fx.Path("in.dbx"), fx.Path("out.txt"));
  return ReadFile(fx.Path("out.txt"));
}

TEST(OutlookExpressDbx, OneBlockAndChainedMessagesInTreeOrder) {
  MailParserFixture fx;
  DbxBuilder b;
  const std::string longMessage = std::string(700, 'L') + "end";
  const std::uint32_t r1 = b.Record84(b.Chain("first"));
  const std::uint32_t r2 = b.Record84(b.Chain(longMessage));
  const std::uint32_t r3 = b.Record84(b.Chain("third"));
  const std::uint32_t r4 = b.Record84(b.Chain("right"));
  // left subtree {r1}, then r2 with right child {r4}, then r3
  const std::uint32_t left = b.Node({{r1}});
  const std::uint32_t right = b.Node({{r4}});
  b.Root(b.Node({{r2, right, 1}, {r3}}, left, 1));
  EXPECT_EQ(Convert(fx, b), "first\n\r" + longMessage + "\n\rright\n\rthird\n\r");
}

TEST(OutlookExpressDbx, RecordKindsAndBrokenChains) {
  MailParserFixture fx;
  DbxBuilder b;
  // Kind 0x04 whose block at R+96 does not name itself: the one at R+100 is taken.
  const std::uint32_t good = b.Chain("via100");
  const std::uint32_t bogus = b.Alloc(528);
  const std::uint32_t r1 = b.Record04(bogus, good);
  // A chain whose third block names another offset ends after the second.
  std::vector<std::uint32_t> blocks;
  const std::uint32_t r2 = b.Record84(b.Chain(std::string(512, 'a') + std::string(512, 'b') + "ccc", &blocks));
  b.Put32(blocks[2], blocks[2] + 1);
  // A block count above 512 ends the message; a chain back to its own block ends it too.
  const std::uint32_t big = b.Block("x", 0, 5000);
  const std::uint32_t r3 = b.Record84(b.Chain("y"));
  std::vector<std::uint32_t> loop;
  const std::uint32_t r4 = b.Record84(b.Chain(std::string(512, 'p') + "q", &loop));
  b.Put32(loop[1] + 12, loop[0]);
  const std::uint32_t r5 = b.Record84(big);
  // A record of another kind ends the conversion: what was written stays.
  const std::uint32_t other = b.Alloc(104);
  b.Put8(other + 24, 0x33);
  const std::uint32_t r6 = b.Record84(b.Chain("never"));
  b.Root(b.Node({{r1}, {r2}, {r3}, {r4}, {r5}, {r1}, {other}, {r6}}));
  EXPECT_EQ(Convert(fx, b), "via100\n\r" + std::string(512, 'a') + std::string(512, 'b') + "\n\ry\n\r" +
                                std::string(512, 'p') + "q\n\r\n\r");
}

TEST(OutlookExpressDbx, EmptyTreeCyclesAndOffsetsOutsideTheFile) {
  MailParserFixture fx;
  {
    DbxBuilder b;
    b.Root(b.Node({}));
    EXPECT_EQ(Convert(fx, b), "");
    EXPECT_FALSE(std::filesystem::exists(fx.Path("out.txt")));
  }
  {  // A node that is its own child, and offsets far past the end of the file.
    DbxBuilder b;
    const std::uint32_t r = b.Record84(b.Chain("once"));
    const std::uint32_t n = b.Node({{r, 0, 1}, {0xFFFFFF00u, 0xFFFFFF00u, 1}}, 0, 1);
    b.Put32(n + 8, n);
    b.Put32(n + 28, n);
    b.Root(n);
    EXPECT_EQ(Convert(fx, b), "once\n\r");
  }
  {  // A root past the end, and a missing file.
    DbxBuilder b;
    b.Root(0x7FFFFFFF);
    EXPECT_EQ(Convert(fx, b), "");
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("ファイルが開けません");
    ConvertOe5Dbx(fx.Path("missing.dbx"), fx.Path("out.txt"));
  }
}

// A damaged index whose offsets lead into bytes where every few bytes read as
// one more node (here each 32-bit number names the next one) overlaps itself:
// it lists no more records than its nodes' bytes could hold, instead of
// millions from a small file, and a message found before it still comes.
TEST(OutlookExpressDbx, OverlappingNodesEndTheWalk) {
  MailParserFixture fx;
  DbxBuilder b;
  const std::uint32_t r = b.Record84(b.Chain("kept"));
  const std::uint32_t garbage = b.Alloc(64 * 1024);
  for (std::uint32_t p = garbage; p + 4 <= b.data.size(); p += 4) b.Put32(p, p + 4);
  const std::uint32_t root = b.Node({{r, garbage, 1}});
  b.Root(root);
  WriteFile(fx.Path("in.dbx"), b.data);
  DbxFile file;
  ASSERT_TRUE(file.Open(fx.Path("in.dbx")));
  platform::StringList records;
  WalkDbxIndex(file, root, records);
  EXPECT_LE(records.Count(), file.Size() / 12);
  EXPECT_EQ(Convert(fx, b), "kept\n\r");
}

TEST(OutlookExpressDbx, EveryMessageIsOneMailWhateverItsReturnPathLines) {
  MailParserFixture fx;
  mailStartMarker = "Return-Path:";
  DbxBuilder b;
  const std::string sent = "Date: Mon, 1 Dec 2026 10:00:00\r\nSubject: sent\r\n\r\nno return path\r\n";
  const std::string fwd = "Return-Path: <a@x>\r\nDate: Mon, 2 Dec 2026 10:00:00\r\nSubject: fwd\r\n\r\n"
                          "quoted:\r\nReturn-Path: <b@y>\r\nstill the same mail\r\n";
  b.Root(b.Node({{b.Record84(b.Chain(sent))}, {b.Record84(b.Chain(fwd))}}));
  WriteFile(fx.Path("in.dbx"), b.data);
  platform::StringList lines;
  ASSERT_TRUE(LoadMailbox(3, lines, fx.Path("in.dbx")));
  EXPECT_FALSE(std::filesystem::exists(fx.Path("OE5temp.txt")));
  EXPECT_EQ(ParseMailFile(3, lines), 2);
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_NE(fx.installs[0].text.find("no return path"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("still the same mail"), std::string::npos);
}

// ---- Datula ----

std::string Blocks(std::initializer_list<std::string> blocks) {
  std::string out;
  for (const std::string& b : blocks) out += b + std::string(512 - b.size(), 'z');
  return out;
}

TEST(DatulaMailbox, BlocksIndexAndBadLines) {
  MailParserFixture fx;
  const std::string m1 = "Subject: one\r\n\r\nbody\r\n.\r\n";
  const std::string nul = std::string("before\0after", 12);
  WriteFile(fx.Path("Box.MBX"), Blocks({m1, std::string(512, 'k'), "tail\r\n.\r\nrest", nul}));
  WriteFile(fx.Path("Box.IDX"),
            "a\t0\t1\t\r\nb\t1\t2\t\r\nc\tx\t1\t\r\nd\t3\t0\t\r\ne\t3\t9\t\r\nf\t99999999999999999999\t1\t\r\n"
            "g\t3\t1\t\r\n");
  EXPECT_EQ(DatulaIndexFile(fx.Path("Box.MBX")), fx.Path("Box.IDX"));
  ConvertDatulaMailbox(fx.Path("Box.MBX"), fx.Path("out.txt"));
  EXPECT_EQ(ReadFile(fx.Path("out.txt")),
            "Subject: one\r\n\r\nbody\r\n.\r\n" + std::string(512, 'k') + "tail\r\n.\r\nbefore\r\n");
  // Without its index nothing is written, and the import calls the mailbox unreadable.
  WriteFile(fx.Path("Lone.mbx"), Blocks({m1}));
  std::filesystem::remove(fx.Path("DatulaTemp.txt"));
  platform::StringList lines;
  EXPECT_FALSE(LoadMailbox(1, lines, fx.Path("Lone.mbx")));
  EXPECT_TRUE(LoadMailbox(1, lines, fx.Path("Box.MBX")));
  EXPECT_FALSE(std::filesystem::exists(fx.Path("DatulaTemp.txt")));
}

// A damaged index whose lines lead back to blocks an earlier line took made
// the text of those blocks once more for each such line: an index of a few KB
// beside a mailbox of 1 MB wrote a work file of 400 MB, and a larger one ran
// out of memory. Each block is read for one message only.
TEST(DatulaMailbox, IndexLinesLeadingBackToTakenBlocksAddNothing) {
  MailParserFixture fx;
  const std::string m1 = "Subject: one\r\n\r\nbody\r\n.\r\n", m2 = "Subject: two\r\n\r\nsecond\r\n.\r\n";
  WriteFile(fx.Path("b.mbx"), Blocks({m1, m2}));
  std::string index = "a\t0\t1\t\r\n";
  for (int i = 0; i < 2000; ++i) index += i % 2 ? "b\t0\t1\t\r\n" : "c\t0\t2\t\r\n";
  index += "d\t1\t1\t\r\n" + index;
  WriteFile(fx.Path("b.idx"), index);
  ConvertDatulaMailbox(fx.Path("b.mbx"), fx.Path("out.txt"));
  EXPECT_EQ(ReadFile(fx.Path("out.txt")), m1 + m2);
}

// A mailbox kept elsewhere and reached through a symbolic link (a link in the
// mail folder, the index of a Datula mailbox beside it as a link too) is read
// as the file it leads to. Before, every mail import called it unreadable.
TEST(MailboxThroughLink, EveryKindReadsTheFileTheLinkLeadsTo) {
  MailParserFixture fx;
  App().myMailerDateHeader = "Date:";
  const std::string mail = "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: s\r\n\r\nbody\r\n.\r\n";
  DbxBuilder dbx;
  dbx.Root(dbx.Node({{dbx.Record84(dbx.Chain(mail))}}));
  std::filesystem::create_directories(fx.Path("store"));
  std::filesystem::create_directories(fx.Path("links"));
  WriteFile(fx.Path("store/box.mbx"), mail);
  WriteFile(fx.Path("store/notes.txt"), mail);
  WriteFile(fx.Path("store/in.dbx"), dbx.data);
  WriteFile(fx.Path("store/dat.mbx"), Blocks({mail}));
  WriteFile(fx.Path("store/dat.idx"), "a\t0\t1\t\r\n");
  for (const char* name : {"box.mbx", "notes.txt", "in.dbx", "dat.mbx", "dat.idx"})
    std::filesystem::create_symlink(fx.Path(std::string("store/") + name), fx.Path(std::string("links/") + name));
  const std::pair<int, const char*> cases[] = {
      {kMailPlain, "box.mbx"}, {kMailMyMailer, "box.mbx"}, {kMailNotes, "notes.txt"},
      {kMailOutlookDbx, "in.dbx"}, {kMailDatula, "dat.mbx"}};
  for (auto [kind, name] : cases) {
    platform::StringList direct, linked;
    ASSERT_TRUE(LoadMailbox(kind, direct, fx.Path(std::string("store/") + name))) << kind;
    EXPECT_TRUE(LoadMailbox(kind, linked, fx.Path(std::string("links/") + name))) << kind;
    EXPECT_EQ(linked.Text(), direct.Text()) << kind;
    EXPECT_NE(linked.Text().find("body"), std::string::npos) << kind;
  }
  // A link to nothing is still unreadable.
  std::filesystem::create_symlink(fx.Path("store/gone.mbx"), fx.Path("links/gone.mbx"));
  platform::StringList lines;
  EXPECT_FALSE(LoadMailbox(kMailPlain, lines, fx.Path("links/gone.mbx")));
}

// ---- My Mailer and Notes ----

TEST(MyMailerFile, HeaderNamesRewrittenInEveryMail) {
  MailParserFixture fx;
  AppState& a = App();
  const std::string mail = "Date: x\r\nFrom: y\r\nSubject: z\r\n\r\nDate: body\r\n.\r\n";
  WriteFile(fx.Path("default.mbx"), mail + mail);
  platform::StringList lines;
  ASSERT_TRUE(ConvertMyMailerFile(10, lines, fx.Path("default.mbx")));
  EXPECT_EQ(lines.Text(), mail + mail);
  EXPECT_EQ(ReadFile(fx.Path("MyMailerMail.txt")), mail + mail);

  a.myMailerDateHeader = J("日付：");
  a.myMailerFromHeader = J("差出人：");
  a.myMailerSubjectHeader = J("件名：");
  a.myMailerBodySeparator = "----";
  mailEndMarker = ".";
  const std::string own = J("日付：") + "Mon, 1 Dec 2026 10:00:00\r\n" + J("差出人：") + "me\r\n" + J("件名：") +
                          "s\r\n----\r\n" + J("件名：") + "in body\r\n.\r\n";
  WriteFile(fx.Path("own.mbx"), own + own);
  ASSERT_TRUE(ConvertMyMailerFile(10, lines, fx.Path("own.mbx")));
  const std::string rewritten = "Date:Mon, 1 Dec 2026 10:00:00\r\nFrom:me\r\nSubject:s\r\n\r\n" + J("件名：") +
                                "in body\r\n.\r\n";
  EXPECT_EQ(lines.Text(), rewritten + rewritten);
  EXPECT_FALSE(ConvertMyMailerFile(10, lines, fx.Path("missing.mbx")));
}

TEST(NotesExport, FormFeedsAndNulBytes) {
  EXPECT_EQ(ConvertNotesExport(std::string("a\r\n\f\r\nb\0c\r\n\f\r\nlast", 18)), "a\r\n.\r\nb c\r\n.\r\nlast");
  EXPECT_EQ(ConvertNotesExport("x\r\n\f\r"), "x\r\n\f\r");
}

// An export saved again with LF (or CR) line ends had no form feed between
// CR LF line ends: its mails were one mail without an end, and the import
// made none of them.
TEST(NotesExport, ExportsWithLfOrCrLineEndsAreSplitAsWithCrLf) {
  MailParserFixture fx;
  mailEndMarker = ".";
  const std::string crLf = "PostedDate:  2026/12/07 10:00:00\r\nSubject: one\r\n\r\nbody " + J("表\\") +
                           "\r\n\r\n\f\r\nPostedDate:  2026/12/08 10:00:00\r\nSubject: two\r\n\r\nlast\r\n\r\n\f\r\n";
  for (const char* ends : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (std::size_t at = 0; at < crLf.size(); at += crLf.compare(at, 2, "\r\n") == 0 ? 2 : 1)
      text += crLf.compare(at, 2, "\r\n") == 0 ? std::string(ends) : std::string(1, crLf[at]);
    WriteFile(fx.Path("notes.txt"), text);
    platform::StringList lines;
    ASSERT_TRUE(LoadMailbox(kMailNotes, lines, fx.Path("notes.txt")));
    EXPECT_EQ(lines.Text(), ConvertNotesExport(crLf)) << ends;
    App().MailInstallDate = "2000/01/01/00:00:00";
    App().mailKeysAtSince.clear();
    EXPECT_EQ(ParseMailFile(kMailNotes, lines), 2);
  }
}

}  // namespace
