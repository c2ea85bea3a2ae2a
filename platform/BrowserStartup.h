// What the hidden browser page needs before the QApplication is made. It
// touches no browser code, so every program and test that makes a
// QApplication can call it.
#pragma once

namespace platform {

// The engine's sandbox off when running as root (the engine does not start
// as root with it) and software rendering ("--disable-gpu" added to
// QTWEBENGINE_CHROMIUM_FLAGS), set in the environment while the process has
// no other threads. Call once, before the QApplication.
//
// Shared GL contexts are not asked for here: asked for before the
// QApplication, they make it create a GL context at every start, which loads
// the GL driver even when nothing browses. The browser page makes the shared
// context when it loads the engine.
void PrepareBrowserEngine();

}  // namespace platform
