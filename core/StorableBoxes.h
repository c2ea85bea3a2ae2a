// The settings are kept in Shift_JIS (CP932): a box whose text has a
// character without a CP932 form would be stored with "?" for it, as
// another folder, address or password. The dialogs that store such boxes ask
// here first.
#pragma once
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QString;
class QTabWidget;
class QWidget;

struct StorableBox {
  QLineEdit* box;
  const char* what;       // the message's name of the value (UTF-8), as "フォルダ"
  bool showText = true;   // a password is never shown
};

// True when every box's text has a CP932 form. Otherwise the first box that
// has none is brought up (bringUp, when given, shows the page that holds it)
// and focused, and the message "<what> <text> には設定ファイルに保存できない
// 文字が含まれています。\n別の<what>を指定して下さい。" is shown (the text left
// out for a password); false.
bool BoxesStorable(const std::vector<StorableBox>& boxes, const std::function<void(QWidget*)>& bringUp = {});

// The message BoxesStorable shows for a value (Shift_JIS text, "?" for each
// character it cannot hold) named what (UTF-8); text null for a password.
void TellUnstorable(const char* what, const std::string* text);

// A path chosen on disk (a file or folder dialog's answer) as a box that
// stores it shows it: name by name as the settings keep it
// (platform::DiskPathToSjis: a name a Mac took apart with its voiced kana
// composed, a name in Shift_JIS bytes as it stands), so that it can be
// stored and is found again. A path with a character Shift_JIS has not even
// so is shown as it is, and storing it says so.
QString KeptPathText(const std::string& diskPath);

// Boxes of paths typed or pasted with names a Mac took apart are shown as
// KeptPathText shows a chosen path, so that they can be stored; a box whose
// text Shift_JIS holds as it stands is left as it is.
void ShowPathsAsKept(const std::vector<QLineEdit*>& boxes);

// The path on disk that such a box names: its text as it stands when that
// is there, else the path its kept form names (platform::SjisPathToDisk).
std::string BoxPathOnDisk(const QString& text);

// Shows the page of pages that holds w.
void ShowPageOf(QTabWidget* pages, QWidget* w);
