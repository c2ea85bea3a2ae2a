/*
 * Keeps the one AppState in a function-local static, made at its first use.
 */
#include "core/AppState.h"

#include <memory>

namespace {
std::unique_ptr<AppState>& Instance() {
  static std::unique_ptr<AppState> p = std::make_unique<AppState>();
  return p;
}
}  // namespace

AppState& App() { return *Instance(); }
// The old instance is destroyed here, so references taken from App() before the reset dangle
// afterwards.
void ResetApp() { Instance() = std::make_unique<AppState>(); }
