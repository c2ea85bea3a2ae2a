#include <gtest/gtest.h>

#include <QString>

#include "platform/UiFont.h"

namespace {

TEST(UiFont, JapaneseIsTheFirstLanguageOnly) {
  const struct {
    const char* languages;
    bool japanese;
  } cases[] = {
      {"ja_JP.UTF-8", true}, {"ja", true},        {"JA-jp:en", true}, {"ja_JP.eucJP@x", true},
      {"en:ja", false},      {"C", false},        {"C.UTF-8", false}, {"", false},
      {"jav", false},        {"en_US.UTF-8", false}, {":ja", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::FontLanguageIsJapanese(QString::fromUtf8(c.languages)), c.japanese) << c.languages;
}

}  // namespace
