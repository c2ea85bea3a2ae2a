// One field per settings key, named exactly after its key, with the built-in
// defaults set by SetDefaultSettings.
#pragma once
#include <cstdint>
#include <string>

struct SettingsFields {
  // Filled in with the settings keys.
};
