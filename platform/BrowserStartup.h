// What the hidden browser page needs before the QApplication is made. It
// touches no browser code, so every program and test that makes a
// QApplication can call it.
#pragma once

namespace platform {

// Shared GL contexts, the engine's sandbox off when running as root (the
// engine does not start as root with it) and software rendering
// ("--disable-gpu" added to QTWEBENGINE_CHROMIUM_FLAGS). Call once, before
// the QApplication.
void PrepareBrowserEngine();

}  // namespace platform
