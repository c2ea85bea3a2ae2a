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
