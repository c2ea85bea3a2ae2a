#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/UiFont.h"
#include "tests/support/GuiApp.h"

namespace {

// Captions of the main window and its menus: halfwidth katakana, kanji,
// hiragana, katakana and Latin, in one line and alone.
QImage Captions(const QFont& font) {
  QImage image(360, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  int y = 16;
  for (const char* text : {"ﾌｧｲﾙ(&F) 編集(&E) INET接続(&I) Web巡回", "ﾀｲﾄﾙ", "設定", "ひらがな", "カタカナの行", "Latin 123"}) {
    p.drawText(4, y, QString::fromUtf8(text));
    y += 22;
  }
  return image;
}

// Run in a Japanese session (see the test list): the windows' font, named by
// the family its generic name stands for, draws every caption as before.
TEST(UiFont, NamedFamilyDrawsAsTheGenericName) {
  QApplication& app = GuiApp();
  QString languages;
  for (const char* name : {"FC_LANG", "LC_ALL", "LC_CTYPE", "LANG"})
    if (languages.isEmpty()) languages = qEnvironmentVariable(name);
  if (!platform::FontLanguageIsJapanese(languages)) GTEST_SKIP() << "not a Japanese session";
  const QFont before = QApplication::font();
  const QImage generic = Captions(before);
  platform::NameUiFontFamily(app);
  const QFont after = QApplication::font();
  const QImage named = Captions(after);
  app.setFont(before);
  EXPECT_EQ(after.pointSizeF(), before.pointSizeF());
  EXPECT_TRUE(named == generic) << before.family().toStdString() << " -> " << after.family().toStdString();
}

}  // namespace
