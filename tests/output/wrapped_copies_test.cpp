// Image-wrapped copies: the two images, the copies with and without ZIP, and
// the copies a build makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/AppState.h"
#include "core/Status.h"
#include "output/OutputWriters.h"
#include "output/TextZip.h"
#include "output/WrappedCopies.h"
#include "platform/Codec.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/support/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

using testing_support::ArchiverLibraryScope;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// The two image prefixes as strings; sizeof takes each array's full length, zero bytes included.
const std::string kGif(reinterpret_cast<const char*>(kWrapGif), sizeof kWrapGif);
const std::string kJpeg(reinterpret_cast<const char*>(kWrapJpeg), sizeof kWrapJpeg);

// libjpeg's output for one pixel (254,254,254) at quality 75, default settings.
std::string LibjpegPixel() {
  // jpeg_mem_dest has libjpeg allocate the output buffer and fill out and size when compression
  // finishes; the bytes are copied into a string, and the buffer is freed with std::free after the
  // compressor is destroyed.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = 1;
  c.image_height = 1;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  jpeg_start_compress(&c, TRUE);
  unsigned char pixel[3] = {254, 254, 254};
  JSAMPROW row = pixel;
  jpeg_write_scanlines(&c, &row, 1);
  jpeg_finish_compress(&c);
  std::string s(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return s;
}

}  // namespace

TEST(WrappedImages, TheJpegIsLibjpegsPixelAndBothAreValidImages) {
  // Matching libjpeg's own output ties the stored JPEG bytes to an encoding anyone can repeat;
  // file and ImageMagick's identify must both read each image as 1 by 1.
  EXPECT_EQ(kJpeg, LibjpegPixel());
  EXPECT_EQ(kGif.substr(0, 6), "GIF89a");
  TempDir dir;
  WriteFile(dir.file("p.gif"), kGif);
  WriteFile(dir.file("p.jpeg"), kJpeg);
  EXPECT_NE(RunCommand("file -b " + ShellQuote(dir.file("p.gif"))).output.find("GIF image data, version 89a, 1 x 1"),
            std::string::npos);
  EXPECT_NE(RunCommand("file -b " + ShellQuote(dir.file("p.jpeg"))).output.find("JFIF standard 1.01"),
            std::string::npos);
  auto id = RunCommand("identify " + ShellQuote(dir.file("p.gif")) + " " + ShellQuote(dir.file("p.jpeg")));
  EXPECT_EQ(id.exitCode, 0) << id.output;
  EXPECT_NE(id.output.find("GIF 1x1"), std::string::npos) << id.output;
  EXPECT_NE(id.output.find("JPEG 1x1"), std::string::npos) << id.output;
}

// Each test runs in a fresh work folder holding doc.txt of 1000 'a' bytes and writes copies to a
// second temp folder; the settings string holds only four items, so neither ZIP option is set.
struct WrapFixture : ::testing::Test {
  ArchiverLibraryScope libs;
  TempDir work, out;
  testing_support::WorkDirScope scope{work.path()};
  std::string text = work.file("doc.txt");
  std::string body = std::string(1000, 'a');
  void SetUp() override {
    ResetApp();
    App().fileCopyDir = "0\t0\tC:\tC:\t";
    WriteFile(text, body);
    SetZipTextFileWait(200);
  }
  void TearDown() override { SetZipTextFileWait(-1); }
  // Sets one tab-separated settings item to "1"; the tests use item 11 for the GIF and item 12 for
  // the JPEG.
  void ZipOption(int item) { App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, "1", '\t', item); }
};

TEST_F(WrapFixture, TheImageThenTheTextUnchanged) {
  // Kind 1 writes the GIF copy, kind 2 the JPEG copy.
  WrapFileInImage(text, out.file("doc.gif"), 1);
  WrapFileInImage(text, out.file("doc.jpeg"), 2);
  EXPECT_EQ(ReadFile(out.file("doc.gif")), kGif + body);
  EXPECT_EQ(ReadFile(out.file("doc.jpeg")), kJpeg + body);
  // 1035 is the 1000 text bytes after a 35-byte GIF, and 1631 the same after a 631-byte JPEG.
  EXPECT_EQ(fs::file_size(out.file("doc.gif")), 1035u);
  EXPECT_EQ(fs::file_size(out.file("doc.jpeg")), 1631u);
  // A larger earlier copy is replaced, not appended to.
  WriteFile(text, "short");
  // Writing a 5-byte text over the 1631-byte copy must leave exactly the image followed by
  // "short".
  WrapFileInImage(text, out.file("doc.jpeg"), 2);
  EXPECT_EQ(ReadFile(out.file("doc.jpeg")), kJpeg + "short");
}

TEST_F(WrapFixture, WithZipTheImageCarriesTheWholeArchive) {
  ZipOption(12);
  WrapFileInImage(text, out.file("doc.jpeg"), 2);
  // With item 12 set the JPEG kind first zips the text into temp.zip in the work folder, and the
  // copy is the image followed by that whole archive.
  const std::string zip = ReadFile(work.file("temp.zip"));
  ASSERT_FALSE(zip.empty());
  EXPECT_EQ(ReadFile(out.file("doc.jpeg")), kJpeg + zip);
  const std::string copy = ShellQuote(out.file("doc.jpeg"));
  EXPECT_EQ(RunCommand("bsdtar -tf " + copy).output, "doc.txt\n");
  auto sz = RunCommand("7zz t " + copy);
  EXPECT_EQ(sz.exitCode, 0) << sz.output;
  // unzip reads it too, warning of the image before the archive.
  auto uz = RunCommand("unzip -t " + copy);
  // unzip exits with 1, its warning code, here while still finding no errors.
  EXPECT_EQ(uz.exitCode, 1) << uz.output;
  EXPECT_NE(uz.output.find("extra bytes at beginning"), std::string::npos) << uz.output;
  EXPECT_NE(uz.output.find("No errors detected"), std::string::npos) << uz.output;
  // The GIF kind follows its own option (item 11): still the bare text.
  WrapFileInImage(text, out.file("doc.gif"), 1);
  EXPECT_EQ(ReadFile(out.file("doc.gif")), kGif + body);
  ZipOption(11);
  WrapFileInImage(text, out.file("doc.gif"), 1);
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(out.file("doc.gif"))).output, "doc.txt\n");
}

TEST_F(WrapFixture, NoCopyWhenTheZipOrTheSourceCannotBeRead) {
  WriteFile(out.file("doc.gif"), "earlier");
  // A missing source leaves the earlier copy as it was and puts the failure in the status line.
  WrapFileInImage(work.file("missing.txt"), out.file("doc.gif"), 1);
  EXPECT_EQ(ReadFile(out.file("doc.gif")), "earlier");
  EXPECT_EQ(StatusText(), J("doc.gifを作成できませんでした。"));

  ZipOption(12);
  platform::HideArchiverLibrary("7-zip32.dll");
  platform::HideArchiverLibrary("zip32j.dll");
  // With ZIP on and both archive libraries hidden no archive can be made, so no JPEG is written.
  WrapFileInImage(text, out.file("doc.jpeg"), 2);
  EXPECT_FALSE(fs::exists(out.file("doc.jpeg")));
  EXPECT_EQ(StatusText(), J("doc.jpegを作成できませんでした。"));
  // A copy that cannot be written (its folder is gone) is said in the
  // status line and the error log.
  ShowStatus("");
  WrapFileInImage(text, out.file("gone/doc.gif"), 1);
  // The missing folder is not created to hold the copy.
  EXPECT_FALSE(fs::exists(out.file("gone")));
  EXPECT_EQ(StatusText(), J("doc.gifを作成できませんでした。"));
  const std::string log = ReadFile(work.file("ErrLog.txt"));
  EXPECT_NE(log.find(J("doc.gifを作成できませんでした。") + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(platform::Utf8ToSjis(out.file("gone/doc.gif")) + "\r\n"), std::string::npos) << log;
}

TEST(WrappedCopies, OneBuildWritesTheZipGifAndTheTextJpeg) {
  ArchiverLibraryScope libs;
  InstallFixture fx;
  TempDir gif, jpeg;
  InstallOutputWriters();
  // The settings name a temp folder for each kind, with the ZIP option on for the GIF and off for
  // the JPEG, as the checks below expect.
  App().fileCopyDir = "0\t0\tC:\tC:\t0\t\t1\t" + platform::Utf8ToSjis(gif.path()) + "\t1\t" +
                      platform::Utf8ToSjis(jpeg.path()) + "\t1\t0\t";
  SetEditorText("Body\r\n");
  // InstallDocument(0) must return 1 before the copies are examined.
  ASSERT_EQ(InstallDocument(0), 1);
  const std::string txt = ReadFile(fx.Path("TaroU/Memo.txt"));
  ASSERT_FALSE(txt.empty());
  EXPECT_EQ(ReadFile(jpeg.file("Memo.jpeg")), kJpeg + txt);
  const std::string g = ReadFile(gif.file("Memo.gif"));
  EXPECT_EQ(g.substr(0, kGif.size()), kGif);
  // The GIF carries the fixture's temp.zip after its image, and bsdtar extracts from it the same
  // text the JPEG holds.
  EXPECT_EQ(g.substr(kGif.size()), ReadFile(fx.Path("temp.zip")));
  EXPECT_EQ(RunCommand("bsdtar -xOf " + ShellQuote(gif.file("Memo.gif"))).output, txt);
  // Resets the installed output writers so later tests do not run them.
  Outputs() = OutputWriters{};
}
