#include "platform/UiFont.h"

#include <QApplication>
#include <QFont>
#include <QRawFont>
#include <QStringList>

namespace platform {

bool FontLanguageIsJapanese(const QString& languages) {
  // Only the language part of the first entry counts here.
  const QString name = languages.section(QLatin1Char(':'), 0, 0);
  qsizetype end = 0;
  while (end < name.size() && name.at(end).isLetter()) ++end;
  return name.left(end).compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0;
}

void NameUiFontFamily(QApplication& app) {
  QString languages;
  for (const char* name : {"FC_LANG", "LC_ALL", "LC_CTYPE", "LANG"})
    if (languages.isEmpty()) languages = qEnvironmentVariable(name);
  if (!FontLanguageIsJapanese(languages)) return;
  const QFont ui = QApplication::font();
  // Fonts the desktop gives some kinds of widgets stay theirs: setting the
  // application font would let them go.
  static const char* const kKinds[] = {
      "QMenu",         "QMenuBar",         "QMenuItem",      "QMessageBox",    "QLabel",
      "QTipLabel",     "QStatusBar",       "QMdiSubWindowTitleBar",            "QDockWidgetTitle",
      "QPushButton",   "QCheckBox",        "QRadioButton",   "QToolButton",    "QAbstractItemView",
      "QListView",     "QHeaderView",      "QListBox",       "QComboMenuItem", "QComboLineEdit",
      "QSmallFont",    "QMiniFont"};
  for (const char* kind : kKinds)
    if (QApplication::font(kind) != ui) return;
  // The family the generic name gives for Latin text (the same font is loaded
  // for the window's first text anyway), as the font configuration names it:
  // asked for by that name, the font found here is used again as it is
  // (by its localised name, listed in a Japanese session, it would be set up
  // a second time).
  const QString family = QRawFont::fromFont(ui).familyName();
  if (family.isEmpty() || ui.families().contains(family, Qt::CaseInsensitive)) return;
  QFont named = ui;
  named.setFamilies({family});
  app.setFont(named);
}

}  // namespace platform
