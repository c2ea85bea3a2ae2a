// The program's stand-in for the per-user registry hive: keys holding named
// string and integer values, kept in one text file under a root folder.
// The root is $FOLIVANT_REGISTRY_DIR when set, else the user's config folder
// ($XDG_CONFIG_HOME/Folivant or ~/.config/Folivant); tests point it elsewhere
// with SetRegistryRoot. Keys are written as they are named, e.g.
// "Software\\U.S. Robotics\\Pilot Desktop\\Core". Texts are stored as given
// (on-disk paths are UTF-8).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Root folder of the store; an empty text goes back to the default.
void SetRegistryRoot(const std::string& dir);
std::string RegistryRoot();
// The file that holds every key.
std::string RegistryFilePath();

bool RegKeyExists(const std::string& key);
// Creates the key (and the store) when missing; false when it cannot be written.
bool RegCreateKey(const std::string& key);
bool RegDeleteKey(const std::string& key);

// Reads fail (false, out unchanged) when the key or the value is missing or
// when the value has the other type.
bool RegReadString(const std::string& key, const std::string& name, std::string& out);
bool RegReadInt(const std::string& key, const std::string& name, std::int32_t& out);
// Writes fail when the key does not exist: keys are opened, never created.
bool RegWriteString(const std::string& key, const std::string& name, const std::string& value);
bool RegWriteInt(const std::string& key, const std::string& name, std::int32_t value);

}  // namespace platform
