/*
 * Keeps the hook table and the close sink as function-local statics, so each is built on its first
 * use.
 */
#include "core/MainHooks.h"

MainHooks& Hooks() {
  static MainHooks hooks;
  return hooks;
}

namespace {
std::function<void()>& CloseSink() {
  static std::function<void()> sink;
  return sink;
}
}  // namespace

void RequestMainClose() {
  // With no sink set, the request does nothing.
  if (CloseSink()) CloseSink()();
}

void SetMainCloseSink(std::function<void()> sink) { CloseSink() = std::move(sink); }
