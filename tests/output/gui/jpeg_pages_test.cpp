// The JPEG page images as written files: decoded by djpeg, their markers
// read byte by byte, and the names and folders of page sets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <set>

#include "core/AppState.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "output/JpegPageViewer.h"
#include "output/JpegPages.h"
#include "platform/Codec.h"
#include "tests/output/JpegTestUtil.h"
#include "platform/DiskName.h"
#include "tests/support/GuiApp.h"
#include "tests/support/FailingListings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

struct Ppm {
  int width = 0, height = 0;
  std::string pixels;  // RGB
  int Gray(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (static_cast<unsigned char>(pixels[i]) + static_cast<unsigned char>(pixels[i + 1]) +
            static_cast<unsigned char>(pixels[i + 2])) / 3;
  }
};

// The page decoded by the independent tool.
Ppm Djpeg(const std::string& path) {
  Ppm p;
  FILE* f = popen(("djpeg -pnm '" + path + "' 2>/dev/null").c_str(), "r");
  if (!f) return p;
  std::string data;
  char buf[65536];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) data.append(buf, n);
  pclose(f);
  int maxval = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &consumed) != 3) return {};
  p.pixels = data.substr(consumed + 1);
  if (p.pixels.size() != static_cast<std::size_t>(p.width) * p.height * 3) return {};
  return p;
}

// The standard tables of the JPEG specification, in zig-zag order of the
// file, scaled to a quality as libjpeg does.
std::vector<int> ScaledTable(const int (&natural)[64], int quality) {
  static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  std::vector<int> out;
  for (int k = 0; k < 64; ++k) out.push_back(std::clamp((natural[zigzag[k]] * scale + 50) / 100, 1, 255));
  return out;
}
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

struct Markers {
  std::set<int> frames;                   // SOFn marker codes
  int components = 0;
  std::vector<std::vector<int>> tables;   // DQT tables by id
};

Markers ReadMarkers(const std::string& d) {
  Markers m;
  m.tables.resize(4);
  std::size_t i = 2;
  while (i + 4 <= d.size() && static_cast<unsigned char>(d[i]) == 0xFF) {
    const int code = static_cast<unsigned char>(d[i + 1]);
    const std::size_t len = (static_cast<unsigned char>(d[i + 2]) << 8) | static_cast<unsigned char>(d[i + 3]);
    if (code == 0xDA) break;
    const std::string seg = d.substr(i + 4, len - 2);
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
      m.frames.insert(code);
      m.components = static_cast<unsigned char>(seg[5]);
    }
    if (code == 0xDB)
      for (std::size_t p = 0; p + 65 <= seg.size(); p += 65) {
        const int id = seg[p] & 0x0F;
        for (int k = 0; k < 64; ++k) m.tables[id].push_back(static_cast<unsigned char>(seg[p + 1 + k]));
      }
    i += 2 + len;
  }
  return m;
}

std::vector<std::string> JpgNames(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class JpegPages : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    App().jpgFolderRenban = 100;
    App().jpgFileRenban = 100;
    fs::create_directories(Pages());
  }
  std::string Pages() const { return dir_.file("pages"); }
  // A stored text named after sjisName (CP932 lines joined by CR LF).
  std::string Txt(const std::string& sjisName, const std::string& text) {
    const std::string path = dir_.file(platform::DiskFileName(sjisName, ".txt"));
    WriteFile(path, text);
    return path;
  }
  std::string Numbered(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += J("本文の行") + std::to_string(i) + "\r\n";
    return text;
  }
  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
};

}  // namespace

TEST_F(JpegPages, PagesDecodeAtTheirSizeWithLibjpegTablesAndRowsInTheirBands) {
  MakeJpgPages(Txt("Foo", Numbered(10)), Pages(), JpgOptionsWith());
  // Ten lines and the closing text: ten rows, then one.
  ASSERT_EQ(JpgNames(Pages() + "/Foo"), (std::vector<std::string>{"Foo0001.jpg", "Foo0002.jpg"}));
  EXPECT_EQ(StatusText(), "");
  for (const char* name : {"Foo0001.jpg", "Foo0002.jpg"}) {
    const std::string path = Pages() + "/Foo/" + name;
    const Ppm p = Djpeg(path);
    ASSERT_EQ(p.width, 320) << name;
    ASSERT_EQ(p.height, 240) << name;
    for (int y = 0; y < 240; ++y) EXPECT_GE(p.Gray(319, y), 230) << name << " last column at " << y;
    for (int x = 0; x < 320; ++x) EXPECT_GE(p.Gray(x, 239), 230) << name << " last row at " << x;

    const Markers m = ReadMarkers(ReadFile(path));
    EXPECT_EQ(m.frames, std::set<int>{0xC0}) << "baseline only";
    EXPECT_EQ(m.components, 3);
    EXPECT_EQ(m.tables[0], ScaledTable(kLuminance, 90));
    EXPECT_EQ(m.tables[1], ScaledTable(kChrominance, 90));
  }
  // Page 1: every band of its ten rows holds ink. Page 2: only the first band.
  const Ppm full = Djpeg(Pages() + "/Foo/Foo0001.jpg");
  const Ppm last = Djpeg(Pages() + "/Foo/Foo0002.jpg");
  auto darkIn = [](const Ppm& p, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < p.width; ++x) n += p.Gray(x, y) < 100;
    return n;
  };
  for (int r = 0; r < 10; ++r) EXPECT_GT(darkIn(full, r * 24, r * 24 + 24), 20) << "row " << r;
  EXPECT_GT(darkIn(last, 0, 24), 20);
  EXPECT_EQ(darkIn(last, 28, 240), 0);
}

TEST_F(JpegPages, EncoderGivesWhatQtReads) {
  QImage image(16, 8, QImage::Format_RGB888);
  image.fill(Qt::white);
  const auto jpeg = EncodeJpeg(image, 90);
  ASSERT_TRUE(jpeg);
  QImage back;
  ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(jpeg->data()), static_cast<int>(jpeg->size()), "JPG"));
  EXPECT_EQ(back.size(), QSize(16, 8));
  EXPECT_FALSE(EncodeJpeg(QImage(), 90));
}

TEST_F(JpegPages, NamesAndFoldersOfPageSets) {
  // Defaults: a folder named after the document, pages numbered in four digits.
  MakeJpgPages(Txt("Foo", Numbered(1)), Pages(), JpgOptionsWith());
  EXPECT_EQ(JpgNames(Pages() + "/Foo"), std::vector<std::string>{"Foo0001.jpg"});

  // Serial folders: DSC100, then DSC101.
  MakeJpgPages(Txt("A", Numbered(1)), Pages(), JpgOptionsWith({{7, "1"}}));
  MakeJpgPages(Txt("B", Numbered(1)), Pages(), JpgOptionsWith({{7, "1"}}));
  EXPECT_EQ(JpgNames(Pages() + "/DSC100"), std::vector<std::string>{"A0001.jpg"});
  EXPECT_EQ(JpgNames(Pages() + "/DSC101"), std::vector<std::string>{"B0001.jpg"});
  EXPECT_EQ(App().jpgFolderRenban, 102);

  // Serial files: their folder takes the serial name too.
  MakeJpgPages(Txt("C", Numbered(12)), Pages(), JpgOptionsWith({{11, "1"}}));
  MakeJpgPages(Txt("D", Numbered(1)), Pages(), JpgOptionsWith({{11, "1"}}));
  EXPECT_EQ(JpgNames(Pages() + "/FILE100"), (std::vector<std::string>{"FILE1000001.jpg", "FILE1000002.jpg"}));
  EXPECT_EQ(JpgNames(Pages() + "/FILE101"), std::vector<std::string>{"FILE1010001.jpg"});
  EXPECT_EQ(App().jpgFileRenban, 102);

  // A text named only ".txt" never puts its pages into the pages folder itself.
  WriteFile(dir_.file(".txt"), Numbered(1));
  MakeJpgPages(dir_.file(".txt"), Pages(), JpgOptionsWith());
  EXPECT_EQ(JpgNames(Pages() + "/_"), std::vector<std::string>{"_0001.jpg"});

  // No folder per document: the pages lie in the pages folder itself, which is not emptied.
  WriteFile(Pages() + "/keep.jpg", "x");
  MakeJpgPages(Txt("E", Numbered(1)), Pages(), JpgOptionsWith({{6, "0"}}));
  EXPECT_TRUE(fs::exists(Pages() + "/E0001.jpg"));
  EXPECT_TRUE(fs::exists(Pages() + "/keep.jpg"));
}

// Pages are read in name order (the page viewer, a device's picture viewer):
// a set with more pages than the page-number digits hold numbers every page
// in the width of its last one, so that page 10 never sorts before page 2.
TEST_F(JpegPages, PageNumbersOfALargeSetKeepThePagesInNameOrder) {
  MakeJpgPages(Txt("Many", Numbered(115)), Pages(), JpgOptionsWith({{11, "1"}, {15, "1"}}));
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back("FILE100" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
  EXPECT_EQ(JpgNames(Pages() + "/FILE100"), expected);
  // A set the digits hold keeps its names.
  MakeJpgPages(Txt("Few", Numbered(85)), Pages(), JpgOptionsWith({{11, "1"}, {15, "1"}}));
  EXPECT_EQ(JpgNames(Pages() + "/FILE101").size(), 9u);
  EXPECT_EQ(JpgNames(Pages() + "/FILE101").back(), "FILE1019.jpg");
}

// The viewer steps through a folder in name order without regard to letter
// case, also in a Turkish session, whose C library has other cases for 'I'
// and 'i'.
TEST(JpegPageViewerFolder, NameOrderIgnoresCaseUnderATurkishLocale) {
  testing_support::TempDir dir;
  for (const char* name : {"java.jpg", "Icon.jpg", "apple.jpg"}) WriteFile(dir.file(name), "x");
  testing_support::LocaleScope turkish("tr_TR.UTF-8");
  ASSERT_TRUE(turkish.ok()) << "localedef could not make tr_TR.UTF-8";
  const std::vector<std::string> files = ListViewerFolder(dir.path());
  EXPECT_EQ(files, (std::vector<std::string>{dir.file("apple.jpg"), dir.file("Icon.jpg"), dir.file("java.jpg")}));
  EXPECT_EQ(ViewerPosition(files, dir.file("icon.jpg")), 1);
}

// A start number typed at the top of the 32-bit range goes on counting: the
// next set takes the next number, never a negative one or the same one again.
TEST_F(JpegPages, SerialNumbersGoOnPastTheLargest32BitNumber) {
  App().jpgFolderRenban = 2147483647;
  App().jpgFileRenban = 2147483647;
  MakeJpgPages(Txt("A", Numbered(1)), Pages(), JpgOptionsWith({{7, "1"}, {11, "1"}}));
  MakeJpgPages(Txt("B", Numbered(1)), Pages(), JpgOptionsWith({{7, "1"}, {11, "1"}}));
  EXPECT_EQ(JpgNames(Pages() + "/DSC2147483647"), std::vector<std::string>{"FILE21474836470001.jpg"});
  EXPECT_EQ(JpgNames(Pages() + "/DSC2147483648"), std::vector<std::string>{"FILE21474836480001.jpg"});
  EXPECT_EQ(JpgNames(Pages()).size(), 2u);
}

TEST_F(JpegPages, ASerialFolderReusedAfterARestartLosesOnlyItsOldPages) {
  MakeJpgPages(Txt("Old", Numbered(15)), Pages(), JpgOptionsWith({{7, "1"}}));
  ASSERT_EQ(JpgNames(Pages() + "/DSC100").size(), 2u);
  WriteFile(Pages() + "/DSC100/notes.txt", "mine");
  fs::create_directories(Pages() + "/DSC100/sub");
  WriteFile(Pages() + "/elsewhere.jpg", "theirs");
  fs::create_symlink(Pages() + "/elsewhere.jpg", Pages() + "/DSC100/link.jpg");
  // A restart: the counters begin again at the configured start.
  App().jpgFolderRenban = 100;
  MakeJpgPages(Txt("New", Numbered(1)), Pages(), JpgOptionsWith({{7, "1"}}));
  EXPECT_EQ(JpgNames(Pages() + "/DSC100"),
            (std::vector<std::string>{"New0001.jpg", "link.jpg", "notes.txt", "sub"}));
  EXPECT_EQ(ReadFile(Pages() + "/elsewhere.jpg"), "theirs");
}

// A page made again never stands half written under its name: the page of
// the earlier set stays whole until the new one takes its name (a program
// killed in between leaves the old page, not a mix of both).
TEST_F(JpegPages, APageMadeAgainReplacesTheOldOneWholeAndNoTemporaryFileStays) {
  for (const std::string& options : {JpgOptionsWith(), JpgOptionsWith({{6, "0"}})}) {
    const std::string txt = Txt("Again", Numbered(3));
    MakeJpgPages(txt, Pages(), options);
    const std::string folder = options == JpgOptionsWith() ? Pages() + "/Again" : Pages();
    const std::string page = folder + "/Again0001.jpg";
    const std::string before = ReadFile(page);
    ASSERT_FALSE(before.empty());
    const int old = ::open(page.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    MakeJpgPages(Txt("Again", Numbered(9)), Pages(), options);
    std::string kept(before.size() + 1, '\0');
    const ssize_t n = ::pread(old, kept.data(), kept.size(), 0);
    ::close(old);
    EXPECT_EQ(kept.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), before) << "written over in place";
    EXPECT_NE(ReadFile(page), before);
    EXPECT_EQ(Djpeg(page).width, 320);
    for (const std::string& name : JpgNames(folder)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(StatusText(), "");
  }
  // A run killed while it wrote a page left its temporary file in the
  // document's folder: it goes when the folder is made again; a file of a
  // process that lives stays.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string gone = ".fv" + std::to_string(child) + "-42-0.tmp", live = ".fv1-42-0.tmp";
  WriteFile(Pages() + "/Again/" + gone, "half a page");
  WriteFile(Pages() + "/Again/" + live, "in use");
  MakeJpgPages(Txt("Again", Numbered(3)), Pages(), JpgOptionsWith());
  EXPECT_EQ(JpgNames(Pages() + "/Again"), (std::vector<std::string>{live, "Again0001.jpg"}));
}

TEST_F(JpegPages, ALongJapaneseNameKeepsEveryPageNameWithinTheLimit) {
  std::string name;
  for (int i = 0; i < 150; ++i) name += J("長");  // 300 bytes in CP932
  const std::string txt = Txt(name, Numbered(25));
  MakeJpgPages(txt, Pages(), JpgOptionsWith());
  const std::string folder = Pages() + "/" + JpgPageFolderName(fs::path(txt).filename().string());
  const auto names = JpgNames(folder);
  ASSERT_EQ(names.size(), 3u) << folder;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_LE(names[i].size(), 255u);
    EXPECT_EQ(names[i].substr(names[i].size() - 8), "000" + std::to_string(i + 1) + ".jpg");
  }
}

TEST_F(JpegPages, FailuresEndThePagesWithAStatusAndALogEntry) {
  // The document's folder name is taken by a file.
  WriteFile(Pages() + "/Foo", "a file");
  MakeJpgPages(Txt("Foo", Numbered(3)), Pages(), JpgOptionsWith());
  EXPECT_NE(StatusText().find(platform::Utf8ToSjis(Pages() + "/Foo")), std::string::npos) << StatusText();
  EXPECT_NE(ReadFile(dir_.file("ErrLog.txt")).find(platform::Utf8ToSjis(Pages() + "/Foo")), std::string::npos);
  EXPECT_EQ(ReadFile(Pages() + "/Foo"), "a file");

  // A text that cannot be read.
  MakeJpgPages(dir_.file("missing.txt"), Pages(), JpgOptionsWith());
  EXPECT_NE(StatusText().find("missing.txt"), std::string::npos);
  // The pages folder itself is gone.
  MakeJpgPages(Txt("Bar", Numbered(3)), dir_.file("nowhere"), JpgOptionsWith({{6, "0"}}));
  EXPECT_NE(StatusText().find("nowhere"), std::string::npos);

  // In a pages folder a Mac named (ダ as the kana and a combining mark) the
  // folder is named as it is kept, not with a "?" for the mark.
  const std::string mac = dir_.file("\xE3\x82\xBF\xE3\x82\x99");
  fs::create_directories(mac);
  WriteFile(mac + "/Foo", "a file");
  MakeJpgPages(Txt("Foo", Numbered(3)), mac, JpgOptionsWith());
  EXPECT_NE(StatusText().find(platform::Utf8ToSjis(dir_.file("ダ/Foo"))), std::string::npos) << StatusText();
}

// A document's folder whose listing fails (a failing disk, a share that
// drops) cannot be emptied of the pages of its earlier set: the new set is
// not written among them, the status bar and the error log say so, and the
// earlier set stays whole. Listed again, the folder gets the new set alone.
TEST_F(JpegPages, AFolderThatCannotBeListedKeepsItsEarlierSet) {
  MakeJpgPages(Txt("Again", Numbered(40)), Pages(), JpgOptionsWith());
  const std::string folder = Pages() + "/Again";
  const std::vector<std::string> earlier = JpgNames(folder);
  ASSERT_GT(earlier.size(), 2u);
  const std::string first = ReadFile(folder + "/" + earlier[0]);
  for (const int given : {0, 3}) {
    testing_support::ListingFails fails(folder, given);
    MakeJpgPages(Txt("Again", Numbered(3)), Pages(), JpgOptionsWith());
    ASSERT_GT(fails.failed(), 0);
    EXPECT_NE(StatusText().find(J("画像ﾌｫﾙﾀﾞを読み込めません。(") + platform::Utf8ToSjis(folder) + ")"),
              std::string::npos)
        << StatusText();
    EXPECT_EQ(JpgNames(folder), earlier);
    EXPECT_EQ(ReadFile(folder + "/" + earlier[0]), first);
  }
  EXPECT_NE(ReadFile(dir_.file("ErrLog.txt")).find(J("画像ﾌｫﾙﾀﾞを読み込めません。")), std::string::npos);
  MakeJpgPages(Txt("Again", Numbered(3)), Pages(), JpgOptionsWith());
  EXPECT_EQ(JpgNames(folder), (std::vector<std::string>{"Again0001.jpg"}));
}

// A disk that fills while a new set is drawn leaves the set made before
// whole: the new pages take their names only once all of them are written.
// Before, the document's folder was emptied first and kept the few new pages
// written (the old set lost), and a set in the pages folder itself was left
// half new, half old. The failure is told with the page's name as before.
TEST_F(JpegPages, ASetThatCannotBeWrittenWholeLeavesTheEarlierSet) {
  // Its first page light (one letter a row), its second dense, so that a file
  // size limit between the two lets the first page through and stops the second.
  std::string fresh;
  for (int i = 0; i < 10; ++i) fresh += "a\r\n";
  for (int i = 0; i < 10; ++i) fresh += std::string(26, 'W') + "\r\n";
  testing_support::TempDir scratch;
  MakeJpgPages(Txt("Again", fresh), scratch.path(), JpgOptionsWith());
  const auto light = fs::file_size(scratch.path() + "/Again/Again0001.jpg");
  const auto dense = fs::file_size(scratch.path() + "/Again/Again0002.jpg");
  ASSERT_LT(light + 200, dense);

  for (const bool ownFolder : {true, false}) {
    SCOPED_TRACE(ownFolder ? "a folder per document" : "the pages folder itself");
    const std::string options = ownFolder ? JpgOptionsWith() : JpgOptionsWith({{6, "0"}});
    const std::string folder = ownFolder ? Pages() + "/Again" : Pages();
    MakeJpgPages(Txt("Again", Numbered(25)), Pages(), options);
    const std::vector<std::string> earlier = JpgNames(folder);
    ASSERT_EQ(earlier.size(), 3u);
    std::vector<std::string> bytes;
    for (const std::string& name : earlier) bytes.push_back(ReadFile(folder + "/" + name));
    {
      testing_support::FileSizeLimit full((light + dense) / 2);
      MakeJpgPages(Txt("Again", fresh), Pages(), options);
    }
    EXPECT_EQ(StatusText(), J("画像を保存できません。(") + platform::Utf8ToSjis(folder + "/Again0002.jpg") + ")");
    EXPECT_EQ(JpgNames(folder), earlier);
    for (std::size_t i = 0; i < earlier.size(); ++i)
      EXPECT_TRUE(ReadFile(folder + "/" + earlier[i]) == bytes[i]) << earlier[i];
    // With room again the new set stands alone in the document's folder.
    MakeJpgPages(Txt("Again", fresh), Pages(), options);
    EXPECT_EQ(StatusText(), "");
    EXPECT_TRUE(ReadFile(folder + "/Again0002.jpg") == ReadFile(scratch.path() + "/Again/Again0002.jpg"));
    if (ownFolder) {
      EXPECT_EQ(JpgNames(folder), JpgNames(scratch.path() + "/Again"));
    }
    fs::remove_all(Pages());
    fs::create_directories(Pages());
  }

  // A first set that cannot be written whole leaves no folder behind.
  {
    testing_support::FileSizeLimit full((light + dense) / 2);
    MakeJpgPages(Txt("First", fresh), Pages(), JpgOptionsWith());
  }
  EXPECT_FALSE(fs::exists(Pages() + "/First"));
  EXPECT_TRUE(JpgNames(Pages()).empty());
}

TEST_F(JpegPages, BadTextStillGivesPages) {
  std::string text = "stray\x82\r\nnul" + std::string(1, '\0') + "x\rlone cr\r\n" + std::string(20000, 'y') + "\r\n";
  text += "#!Quarn index 1\r\n";  // not on the first line: plain text
  MakeJpgPages(Txt("Bad", text), Pages(), JpgOptionsWith());
  EXPECT_GT(JpgNames(Pages() + "/Bad").size(), 76u);
  EXPECT_EQ(StatusText(), "");
}

TEST_F(JpegPages, AFontTheSystemLacksIsDrawnInTheDefaultPageFont) {
  // A full row of the widest letters, and one of full-width characters.
  const JpgPage page{std::string(26, 'W'), J("吾輩は猫である。名前はまだ")};
  auto render = [&](const std::string& font) {
    JpgPageRenderer renderer(ReadJpgLayout(JpgOptionsWith({{4, font}})));
    return renderer.Render(page).copy();
  };
  const QImage standard = render(J("ＭＳ ゴシック"));
  auto rightmostInk = [](const QImage& image, int y0, int y1) {
    int right = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) right = std::max(right, x);
    return right;
  };
  // Every letter of the rows is on the page, well inside its right edge.
  EXPECT_GT(rightmostInk(standard, 0, 24), 200);
  EXPECT_LT(rightmostInk(standard, 0, 24), 305);
  EXPECT_LT(rightmostInk(standard, 24, 48), 305);
  // Windows faces brought in a settings file, a name no system has, or none.
  for (const char* font : {"ＭＳ 明朝", "MS UI Gothic", "No Such Face", ""})
    EXPECT_TRUE(render(J(font)) == standard) << font;
  // A font the system has is drawn as named.
  EXPECT_FALSE(render("DejaVu Sans Mono") == standard);
}
