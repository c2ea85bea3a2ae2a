// Whole-file rewrites of files whose names use the whole name limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

TEST(FileIo, AtomicRewriteOfANameAtTheLimit) {
  testing_support::TempDir dir;
  std::string longName;
  for (int i = 0; i < 150; ++i) longName += "\x92\xb7";  // "長" in CP932
  const std::string name = platform::DiskFileName(longName, ".txt");
  ASSERT_GE(name.size(), 250u);
  const std::string path = dir.file(name);
  ASSERT_TRUE(platform::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(platform::WriteFileAtomic(path, "second"));
  EXPECT_EQ(testing_support::ReadFile(path), "second");
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 1u) << "a temporary file was left";
}

// A plain file is rewritten whole; a file reached through another name or a
// symbolic link is replaced, never written through; a folder is left alone.
TEST(FileIo, StraightWriteReplacesWithoutWritingThrough) {
  testing_support::TempDir dir;
  const std::string plain = dir.file("plain.htm");
  ASSERT_TRUE(platform::WriteFileReplacing(plain, "a longer first text"));
  ASSERT_TRUE(platform::WriteFileReplacing(plain, "short"));
  EXPECT_EQ(testing_support::ReadFile(plain), "short");

  const std::string other = dir.file("other.htm"), hard = dir.file("hard.htm"), soft = dir.file("soft.htm");
  ASSERT_TRUE(platform::WriteFileReplacing(other, "kept"));
  std::filesystem::create_hard_link(other, hard);
  std::filesystem::create_symlink(other, soft);
  ASSERT_TRUE(platform::WriteFileReplacing(hard, "hard"));
  ASSERT_TRUE(platform::WriteFileReplacing(soft, "soft"));
  EXPECT_EQ(testing_support::ReadFile(other), "kept");
  EXPECT_EQ(testing_support::ReadFile(hard), "hard");
  EXPECT_FALSE(std::filesystem::is_symlink(soft));
  EXPECT_EQ(testing_support::ReadFile(soft), "soft");

  std::filesystem::create_directory(dir.file("folder"));
  EXPECT_FALSE(platform::WriteFileReplacing(dir.file("folder"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
}
