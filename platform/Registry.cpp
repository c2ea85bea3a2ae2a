/*
 * Keeps registry-style keys and values in one INI-like text file: a "[key]" line opens a key, and
 * lines of the form "name=dword:N" or "name=sz:text" follow it. Each public call loads the whole
 * file into a vector of keys and looks up names with ASCII letter case ignored. A write saves the
 * whole store back through an atomic write. Nothing is cached between calls, so a hand edit is
 * seen by the next call. The folder comes from a setting, then from environment variables, then
 * from the home folder.
 */
#include "platform/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"

namespace platform {
namespace {

std::string& RootOverride() {
  static std::string root;
  return root;
}

// Folds only ASCII A to Z, so "Software" matches "SOFTWARE", while bytes above 0x7F, such as those
// of CP932 letters, must be equal.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// isInt chooses which of text and number holds the value.
struct Value {
  std::string name;
  bool isInt = false;
  std::string text;
  std::int32_t number = 0;
};
struct Key {
  std::string name;
  std::vector<Value> values;
};
using Store = std::vector<Key>;

// Newline and CR are escaped so each key and value stays on one line, and '=' becomes \e so the
// first '=' of a line always ends the name; a backslash is doubled.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '=') out += "\\e";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

// Reverses Escape; a backslash before any other byte yields that byte alone, and a backslash at
// the very end is kept as it is.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '=' : c == '0' ? '\0' : c;
  }
  return out;
}

// Unescaped "=" never appears inside an escaped name.
Store Load() {
  Store store;
  auto data = ReadWholeFile(RegistryFilePath());
  // A missing or unreadable file loads as an empty store.
  if (!data) return store;
  // The file is kept by hand: an editor may have put a UTF-8 byte-order mark
  // before its first key.
  std::size_t pos = data->starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < data->size()) {
    std::size_t end = data->find('\n', pos);
    if (end == std::string::npos) end = data->size();
    std::string_view line(data->data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line in brackets opens a key; each later value line belongs to the key opened last.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      store.push_back(Key{Unescape(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    std::size_t eq = line.find('=');
    // Value lines before any key, and lines without '=', are skipped.
    if (store.empty() || eq == std::string_view::npos) continue;
    Value v;
    v.name = Unescape(line.substr(0, eq));
    std::string_view rest = line.substr(eq + 1);
    if (rest.substr(0, 6) == "dword:") {
      v.isInt = true;
      // The text after dword: goes through strtol, so "Count=dword:42" gives 42 and a value with
      // no leading digits gives 0.
      v.number = static_cast<std::int32_t>(std::strtol(std::string(rest.substr(6)).c_str(), nullptr, 10));
    } else if (rest.substr(0, 3) == "sz:") {
      v.text = Unescape(rest.substr(3));
    } else {
      // A value of an unknown type is dropped here, and so is gone after the next save.
      continue;
    }
    store.back().values.push_back(std::move(v));
  }
  return store;
}

bool Save(const Store& store) {
  std::string out;
  for (const Key& k : store) {
    out += "[" + Escape(k.name) + "]\n";
    for (const Value& v : k.values) {
      out += Escape(v.name) + "=";
      out += v.isInt ? "dword:" + std::to_string(v.number) : "sz:" + Escape(v.text);
      out += "\n";
    }
  }
  std::error_code ec;
  // An error creating the folder is ignored here; the write that follows fails instead.
  std::filesystem::create_directories(RegistryRoot(), ec);
  // A file that is a link (kept with the user's other configuration files
  // elsewhere) is written where it leads, and the link stays a link; a link
  // whose file is away is not written over with what little was read.
  const std::string path = RegistryFilePath();
  struct stat st {};
  // With no file yet, or a plain file, the file is written in place with mode 0600.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return WriteFileAtomic(path, out, 0600);
  if (LinkLeadsNowhere(path)) return false;
  return WriteFileAtomic(FollowedLink(path), out, 0600);
}

Key* FindKey(Store& store, const std::string& name) {
  for (Key& k : store)
    if (SameName(k.name, name)) return &k;
  return nullptr;
}

Value* FindValue(Key& key, const std::string& name) {
  for (Value& v : key.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

bool Write(const std::string& key, const std::string& name, const Value& value) {
  Store store = Load();
  Key* k = FindKey(store, key);
  // A write needs the key to exist already; RegCreateKey makes it.
  if (!k) return false;
  if (Value* v = FindValue(*k, name)) {
    // The same value under the same name: the file stays as it is.
    const bool same = value.isInt ? v->isInt && v->number == value.number : !v->isInt && v->text == value.text;
    // An equal value under the exact same spelling saves nothing; a name equal only when case is
    // ignored is rewritten in the caller's spelling.
    if (same && v->name == name) return true;
    *v = value;
    v->name = name;
  } else {
    k->values.push_back(value);
    k->values.back().name = name;
  }
  return Save(store);
}

// $HOME; started without it (from a service, or with a cleared environment),
// the user's own home from the password database, so that the same file is
// found as in a login session.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // A 16 KB buffer holds the password entry; if the lookup fails or gives no home, "." makes the
  // path relative to the current folder.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return found->pw_dir;
  return ".";
}

}  // namespace

void SetRegistryRoot(const std::string& dir) { RootOverride() = dir; }

std::string RegistryRoot() {
  // Worked out afresh on each call, so a changed setting or environment applies at once; an empty
  // variable counts as unset.
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("FOLIVANT_REGISTRY_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return JoinPath(xdg, "Folivant");
  return JoinPath(JoinPath(HomeFolder(), ".config"), "Folivant");
}

std::string RegistryFilePath() { return JoinPath(RegistryRoot(), "registry.ini"); }

bool RegKeyExists(const std::string& key) {
  Store store = Load();
  return FindKey(store, key) != nullptr;
}

bool RegCreateKey(const std::string& key) {
  Store store = Load();
  // A key already present in any letter case counts as created, with no save; a new key keeps the
  // caller's spelling.
  if (FindKey(store, key)) return true;
  store.push_back(Key{key, {}});
  return Save(store);
}

bool RegDeleteKey(const std::string& key) {
  Store store = Load();
  for (auto it = store.begin(); it != store.end(); ++it) {
    // Only the first matching key is removed; when no key matches, nothing is saved and the result
    // is false.
    if (SameName(it->name, key)) {
      store.erase(it);
      return Save(store);
    }
  }
  return false;
}

bool RegReadString(const std::string& key, const std::string& name, std::string& out) {
  Store store = Load();
  Key* k = FindKey(store, key);
  if (!k) return false;
  Value* v = FindValue(*k, name);
  // A number stored under the name does not read as a string, just as a string does not read as a
  // number below.
  if (!v || v->isInt) return false;
  out = v->text;
  return true;
}

bool RegReadInt(const std::string& key, const std::string& name, std::int32_t& out) {
  Store store = Load();
  Key* k = FindKey(store, key);
  if (!k) return false;
  Value* v = FindValue(*k, name);
  if (!v || !v->isInt) return false;
  out = v->number;
  return true;
}

bool RegWriteString(const std::string& key, const std::string& name, const std::string& value) {
  Value v;
  v.text = value;
  return Write(key, name, v);
}

bool RegWriteInt(const std::string& key, const std::string& name, std::int32_t value) {
  Value v;
  v.isInt = true;
  v.number = value;
  return Write(key, name, v);
}

}  // namespace platform
