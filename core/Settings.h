// The settings file "Folivant.ini": built-in defaults, reading and writing.
// All values are CP932 text; the file is written whole with CR LF line ends.
#pragma once
#include <functional>
#include <string>
#include <string_view>

// The settings format version this build writes ("Version=").
inline constexpr const char* kSettingsVersion = "0.43";

// The most units a rule line ("ライン行の長さ", lineStrLength) is made of. The
// settings dialog takes no longer length, and a longer one in a settings file
// is read as this one.
inline constexpr int kMaxRuleLineUnits = 10000;

// The rule line under a document's header: "─" repeated lineStrLength times
// (at most kMaxRuleLineUnits).
std::string HeaderRuleLine();

// workDir + "/Folivant.ini".
std::string DefaultSettingsFilePath();
// The settings file the start-up reads: DefaultSettingsFilePath, or when
// nothing has that name, a file whose name differs from it in case alone (as
// "FOLIVANT.INI" copied from a system whose names ignore case).
std::string StartUpSettingsFilePath();
// The same for the settings file in folder.
std::string SettingsFileIn(const std::string& folder);

// Sets every settings field of App() to its built-in default. Folder defaults
// take workDir (as CP932). Also resets NewVersion, niftyLogProfile and
// cmnLogProfile to their start values.
void SetDefaultSettings();

enum class SettingsLoadResult {
  Loaded,      // the file was read (whatever it held)
  Missing,     // no file: the three built-in titles were added
  Unreadable,  // the file exists but cannot be read: the user was told, and
               // SaveSettings will not overwrite it
};

// Reads App().settingsFilePath over the fields as they stand (resets the
// lists, CheckedWeb/CheckedFile/ProxySet, the fonts and lineStrLength first).
// Shows the status text "現在の設定ﾌｧｲﾙ=..." and, for an unreadable file, a
// message. Never throws.
SettingsLoadResult LoadSettings();

// Writes every field and list to App().settingsFilePath (temporary file and
// rename, mode 0600). The geometry values size_F, size_T and size_S are first
// refreshed through the geometry source (the main window's bounds at that
// moment); without a source they are taken as they stand.
// On failure the old file stays, the user sees a message and false is
// returned. When the file was unreadable at load, nothing is written (false).
bool SaveSettings();

// The main window sets size_F, size_T and size_S from its controls through
// this before every write; an empty function removes it.
void SetSettingsGeometrySource(std::function<void()> source);

// The whole file text SaveSettings writes (also left in settingsLineList).
std::string ComposeSettingsText();

// Adds the sample POP3 account when mailAccountList is empty.
void AddSampleMailAccount();

// Geometry values: "left\ttop\twidth\theight" and "\t1" when maximized
// (size_F); the same four items with or without a final TAB (size_T: none,
// size_S: final TAB).
std::string ComposeWindowGeometry(int left, int top, int width, int height, bool maximized);
std::string ComposeControlGeometry(int left, int top, int width, int height, bool finalTab);

struct Geometry {
  int left = 0, top = 0, width = 0, height = 0;
  bool maximized = false;  // size_F item 5 is "1"
};
// Reads items 1 to 4 (and 5) of a geometry value. False when the value is
// empty or one of the four items is not a decimal number: the caller then
// keeps the design-time bounds.
bool ReadGeometry(std::string_view value, Geometry& out);

struct FontSetting {
  int charset = 128;
  std::string name;  // CP932
  int size = 10;
};
// Reads "charset\tname\tsize". False when the value is empty; a charset or
// size that is not a number falls back to 128 / 10 (the default font's).
bool ReadFontSetting(std::string_view value, FontSetting& out);
