// The settings are kept in Shift_JIS (CP932): a box whose text has a
// character without a CP932 form would be stored with "?" for it, as
// another folder, address or password. The dialogs that store such boxes ask
// here first.
#pragma once
#include <functional>
#include <vector>

class QLineEdit;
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

// Shows the page of pages that holds w.
void ShowPageOf(QTabWidget* pages, QWidget* w);
