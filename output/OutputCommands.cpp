/*
 * Connects a named main-window command to a handler run through platform::RunGuarded; a name the
 * form does not have connects nothing.
 */
#include "output/OutputCommands.h"

#include <QAction>

#include "core/MainForm.h"
#include "platform/Dialogs.h"

void ConnectOutputCommand(TMainForm& form, const char* name, void (*handler)(TMainForm&)) {
  QAction* item = form.Item(name);
  if (!item) return;
  QObject::connect(item, &QAction::triggered, &form,
                   [&form, handler] { platform::RunGuarded([&form, handler] { handler(form); }); });
}
