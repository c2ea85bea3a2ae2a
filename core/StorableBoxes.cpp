/*
 * Checks the texts of Qt line edits against the Shift_JIS form the settings keep, and converts
 * path texts between disk names and kept names. Each check converts a box's text with
 * platform::QToSjis and counts the characters it could not map. BoxesStorable stops at the first
 * box with any and reports it through TellUnstorable, and ShowPageOf lets a caller bring up the
 * tab that holds that box.
 */
#include "core/StorableBoxes.h"

#include <sys/stat.h>

#include <QLineEdit>
#include <QTabWidget>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"

bool BoxesStorable(const std::vector<StorableBox>& boxes, const std::function<void(QWidget*)>& bringUp) {
  for (const StorableBox& b : boxes) {
    std::size_t unmapped = 0;
    // Tabs and line breaks are taken out of the text the message shows.
    const std::string text = DeleteTabCrLf(platform::QToSjis(b.box->text(), &unmapped));
    if (unmapped == 0) continue;
    if (bringUp) bringUp(b.box);
    b.box->setFocus();
    TellUnstorable(b.what, b.showText ? &text : nullptr);
    return false;
  }
  return true;
}

void TellUnstorable(const char* what, const std::string* text) {
  platform::MsgBox(J(what) + (text ? " " + *text + " " : std::string()) +
                       J("には設定ファイルに保存できない文字が含まれています。\n") + J("別の") + J(what) +
                       J("を指定して下さい。"),
                   J("エラー"), static_cast<int>(platform::MB_OK) | static_cast<int>(platform::MB_ICONERROR));
}

QString KeptPathText(const std::string& diskPath) {
  std::size_t unmapped = 0;
  const std::string kept = platform::DiskPathToSjis(diskPath, &unmapped);
  // When even the kept form has unmapped characters, the disk path is shown as UTF-8, so the later
  // storable check reports it.
  return unmapped == 0 ? platform::SjisToQ(kept) : QString::fromStdString(diskPath);
}

void ShowPathsAsKept(const std::vector<QLineEdit*>& boxes) {
  for (QLineEdit* box : boxes) {
    std::size_t unmapped = 0;
    platform::QToSjis(box->text(), &unmapped);
    if (unmapped != 0) box->setText(KeptPathText(box->text().toStdString()));
  }
}

std::string BoxPathOnDisk(const QString& text) {
  const std::string shown = text.toStdString();
  struct stat st {};
  // A text naming an existing entry (lstat, so a dangling symbolic link counts) is used as it
  // stands, and an empty text is returned empty.
  if (shown.empty() || ::lstat(shown.c_str(), &st) == 0) return shown;
  std::size_t unmapped = 0;
  const std::string kept = platform::QToSjis(text, &unmapped);
  return unmapped == 0 ? platform::SjisPathToDisk(kept) : shown;
}

void ShowPageOf(QTabWidget* pages, QWidget* w) {
  // Walks up from w, so a widget nested deep in a page still finds it; each ancestor that is a
  // page of pages is made current.
  for (; w; w = w->parentWidget())
    if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
}
