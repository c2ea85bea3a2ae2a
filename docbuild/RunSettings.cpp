/*
 * Holds the single process-wide RunSettings, made on first use; ResetRun overwrites it with
 * defaults.
 */
#include "docbuild/RunSettings.h"

namespace {
RunSettings& Instance() {
  static RunSettings s;
  return s;
}
}  // namespace

RunSettings& Run() { return Instance(); }
void ResetRun() { Instance() = RunSettings{}; }
