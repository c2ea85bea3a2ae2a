#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QFile>

#include "platform/UiConventions.h"
#include "tests/support/GuiApp.h"

namespace {

bool JapaneseTranslationInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm");
}

TEST(UiConventions, QtsOwnFileDialogSpeaksJapanese) {
  GuiApp();
  if (!JapaneseTranslationInstalled()) GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
  EXPECT_TRUE(platform::InstallQtTranslation(GuiApp()));
  QFileDialog dlg(nullptr, "x");
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->text().contains(QString::fromUtf8("キャンセル"))) << cancel->text().toStdString();
  QPushButton* open = box->button(QDialogButtonBox::Open);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->text().contains(QString::fromUtf8("開く"))) << open->text().toStdString();
}

}  // namespace
