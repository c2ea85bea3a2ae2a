// ZipTextFile: the text into "temp.zip" of the work folder, through the 7-Zip
// library or the zip libraries, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Globals.h"
#include "core/Status.h"
#include "output/TextZip.h"
#include "platform/Codec.h"
#include "tests/support/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

using testing_support::ArchiverLibraryScope;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempDir;

namespace fs = std::filesystem;

struct TextZip : ::testing::Test {
  ArchiverLibraryScope libs;
  TempDir root;
  std::string work = root.file("work dir");
  std::string textDir = root.file("text dir");
  std::string text = textDir + "/資料 メモ.txt";
  std::string body = "本文\r\nline 2\r\n";
  std::vector<std::string> trace;
  std::unique_ptr<testing_support::WorkDirScope> scope;

  void SetUp() override {
    fs::create_directories(work);
    fs::create_directories(textDir);
    testing_support::WriteFile(text, body);
    scope = std::make_unique<testing_support::WorkDirScope>(work, true);
    SetTraceSink([this](const std::string& line) { trace.push_back(line); });
    SetZipTextFileWait(200);
  }
  void TearDown() override {
    SetTraceSink({});
    SetZipTextFileWait(-1);
  }
  std::string Zip() const { return work + "/temp.zip"; }
  bool Run(const std::string& txt) {
    TFormArchiver form;
    form.TxtFileName = txt;
    return form.ZipTextFile();
  }
  bool Traced(const std::string& line) const {
    return std::find(trace.begin(), trace.end(), line) != trace.end();
  }
  void ExpectOneEntryHoldingTheText() {
    auto t = RunCommand("unzip -t " + ShellQuote(Zip()));
    EXPECT_EQ(t.exitCode, 0) << t.output;
    auto list = RunCommand("bsdtar -tf " + ShellQuote(Zip()));
    EXPECT_EQ(list.output, "資料 メモ.txt\n");
    auto content = RunCommand("bsdtar -xOf " + ShellQuote(Zip()));
    EXPECT_EQ(content.output, body);
  }
};

TEST_F(TextZip, JapaneseNameInAFolderWithABlank) {
  ASSERT_TRUE(Run(text));
  ExpectOneEntryHoldingTheText();
  EXPECT_EQ(platform::LoadedArchiverLibraries(), 0);  // loaded and released within the call
  // The name is stored in UTF-8 with the ZIP UTF-8 flag (bit 11 of the local header's flags).
  const std::string zip = testing_support::ReadFile(Zip());
  ASSERT_GT(zip.size(), 8u);
  EXPECT_TRUE(static_cast<unsigned char>(zip[7]) & 0x08);
  EXPECT_TRUE(Traced("TxtFileName=" + platform::Utf8ToSjis(text)));
  EXPECT_TRUE(Traced("err=0"));
  // The next call replaces the archive instead of adding to it.
  ASSERT_TRUE(Run(text));
  ExpectOneEntryHoldingTheText();
}

TEST_F(TextZip, TheZipLibrariesServeWhen7ZipIsMissing) {
  platform::HideArchiverLibrary("7-zip32.dll");
  ASSERT_TRUE(Run(text));
  ExpectOneEntryHoldingTheText();
  const std::string odd = textDir + "/a[1] b.txt";
  testing_support::WriteFile(odd, "x");
  ASSERT_TRUE(Run(odd));
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(Zip())).output, "a[1] b.txt\n");
}

TEST_F(TextZip, NoLibraryTracesMinusOneAndLeavesNoArchive) {
  platform::HideArchiverLibrary("7-zip32.dll");
  platform::HideArchiverLibrary("zip32j.dll");
  EXPECT_FALSE(Run(text));
  EXPECT_TRUE(Traced("err=-1"));
  EXPECT_FALSE(fs::exists(Zip()));
}

TEST_F(TextZip, AnOldArchiveThatCannotBeDeletedMakesItFail) {
  fs::create_directories(Zip() + "/inside");
  EXPECT_FALSE(Run(text));
  EXPECT_TRUE(Traced("err=-1"));
  EXPECT_TRUE(fs::is_directory(Zip() + "/inside"));
}

TEST_F(TextZip, BadSourcesFailWithoutAnArchive) {
  const std::string quoted = textDir + "/say \"hi\".txt";
  testing_support::WriteFile(quoted, "x");
  for (const std::string& src : {quoted, textDir + "/missing.txt", std::string()}) {
    EXPECT_FALSE(Run(src)) << src;
    EXPECT_FALSE(fs::exists(Zip())) << src;
  }
}

TEST_F(TextZip, NamesWhoseTrailByteIsABackslash) {
  // ソ and 表 end in the byte "\" in CP932: never a folder mark or an escape.
  const std::string so = textDir + "/ソ";
  const std::string hyo = textDir + "/表[1].txt";
  testing_support::WriteFile(so, "a");
  testing_support::WriteFile(hyo, "b");
  ASSERT_TRUE(Run(so));
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(Zip())).output, "ソ\n");
  platform::HideArchiverLibrary("7-zip32.dll");
  ASSERT_TRUE(Run(hyo));
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(Zip())).output, "表[1].txt\n");
}

// A data folder whose name CP932 cannot hold exactly: an accented letter, or
// the wave dash and dash that input methods here type (CP932 reads its own
// back as other characters). The archive is made all the same, the text under
// its plain name.
TEST_F(TextZip, AWorkFolderWhoseNameCp932CannotHold) {
  const fs::path before = fs::current_path();
  for (const std::string folder : {"Zoë", "資料〜控え—2"}) {
    SCOPED_TRACE(folder);
    const std::string w = root.file(folder);
    fs::create_directories(w + "/USER");
    const std::string txt = w + "/USER/資料 メモ.txt";
    testing_support::WriteFile(txt, body);
    fs::current_path(w);
    testing_support::WorkDirScope inFolder(w);
    const bool made = Run(txt);
    fs::current_path(before);
    ASSERT_TRUE(made);
    EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(w + "/temp.zip")).output, "資料 メモ.txt\n");
    EXPECT_EQ(RunCommand("bsdtar -xOf " + ShellQuote(w + "/temp.zip")).output, body);
    // The text lying in the work folder itself.
    testing_support::WriteFile(w + "/top.txt", "t");
    fs::current_path(w);
    const bool top = Run(w + "/top.txt");
    fs::current_path(before);
    ASSERT_TRUE(top);
    EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(w + "/temp.zip")).output, "top.txt\n");
  }
  // The same through the zip libraries, in a folder with brackets.
  platform::HideArchiverLibrary("7-zip32.dll");
  const std::string w = root.file("Zoë[1]");
  fs::create_directories(w + "/USER[2]");
  testing_support::WriteFile(w + "/USER[2]/a[3].txt", body);
  fs::current_path(w);
  testing_support::WorkDirScope inFolder(w);
  const bool made = Run(w + "/USER[2]/a[3].txt");
  fs::current_path(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(w + "/temp.zip")).output, "a[3].txt\n");
}
