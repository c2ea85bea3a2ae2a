#include "core/StorableBoxes.h"

#include <QLineEdit>
#include <QTabWidget>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"

bool BoxesStorable(const std::vector<StorableBox>& boxes, const std::function<void(QWidget*)>& bringUp) {
  for (const StorableBox& b : boxes) {
    std::size_t unmapped = 0;
    const std::string text = DeleteTabCrLf(platform::QToSjis(b.box->text(), &unmapped));
    if (unmapped == 0) continue;
    if (bringUp) bringUp(b.box);
    b.box->setFocus();
    platform::MsgBox(J(b.what) + (b.showText ? " " + text + " " : std::string()) +
                         J("には設定ファイルに保存できない文字が含まれています。\n") + J("別の") + J(b.what) +
                         J("を指定して下さい。"),
                     J("エラー"), static_cast<int>(platform::MB_OK) | static_cast<int>(platform::MB_ICONERROR));
    return false;
  }
  return true;
}

void ShowPageOf(QTabWidget* pages, QWidget* w) {
  for (; w; w = w->parentWidget())
    if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
}
