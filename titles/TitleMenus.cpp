#include "titles/TitleMenus.h"

#include <QAction>
#include <QTimer>

#include "core/MainForm.h"
#include "platform/Dialogs.h"
#include "titles/Form2Openers.h"

void ConnectTitleDialogMenus(TMainForm& form) {
  Form2Hooks& h = TitleDialogHooks();
  h.ownerWindow = [&form] { return static_cast<QWidget*>(&form); };
  h.startScheduleTimer = [&form] { form.Timer3()->start(); };
  h.applyTransferOptions = [&form] {
    form.ApplyPocketPcOption();
    form.ApplyIpodPdfOptions();
  };
  h.fontChanged = [&form](int) { form.ApplyFonts(); };
  h.showHelp = [&form](int context, QWidget* owner) { form.ShowHtmlHelp(owner, context); };

  auto connectItem = [&form](const char* name, auto opener) {
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [opener] { platform::RunGuarded(opener); });
  };
  connectItem("S4", [] { OpenNewTitleDialog(); });   // S4Click
  connectItem("H3", [] { OpenEditTitleDialog(); });  // H3Click
  // The settings menu, each item one page of the common settings.
  const std::pair<const char*, int> pages[] = {{"N27", 5},     {"T1", 1},       {"File2", 2},
                                               {"T7", 12},     {"G1", 8},       {"PDFD1", 11},
                                               {"M6", 3},      {"INCM1", 6},    {"folomyF1", 7},
                                               {"mixiM1", 10}, {"RSSR1", 9}};
  for (auto [name, page] : pages) connectItem(name, [page = page] { ShowCommonSettings(page); });
}
