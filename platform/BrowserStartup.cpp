/*
 * Sets the engine's environment: sandbox off under effective root, and "--disable-gpu" added once
 * to the Chromium flags.
 */
#include "platform/BrowserStartup.h"

#include <unistd.h>

#include <QByteArray>
#include <QList>

namespace platform {

void PrepareBrowserEngine() {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Whole-word match, so a second call adds nothing.
  if (!flags.split(' ').contains("--disable-gpu")) {
    if (!flags.isEmpty()) flags += ' ';
    flags += "--disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}

}  // namespace platform
