// The formatting switches and values of one build. The install dialog fills
// them from a title record or a built-in log profile; the formatter and the
// index steps read them. One process-wide instance, reached through Run().
#pragma once
#include <string>

struct RunSettings {
  // Cut-out (CutOutRange).
  std::string cutStart, cutEnd;
  bool cutIncludeStart = false;
  bool cutIncludeEnd = false;
  // Mark characters at line ends become blanks (TrimLineEnds).
  bool swMarkToBlank = false;

  // Special characters (ConvertSpecialChars).
  bool swZenToHan = false;
  bool swTabToSpaces = false;
  int tabWidth = 4;

  // Keyword and marker index.
  std::string indexKeyword;
  bool indexRegex = false;
  int indexColumn = 1;
  int indexLength = 0;
  int indexColumnBase = -1;  // 0 counts the column from the line start, else from the match end
  int indexLineOffset = 0;
  std::string indexPrefix;
  std::string indexCountMode = "0";  // "1" first indexCount sections, "2" last, else all
  int indexCount = 0;

  // Formatter values of the settings file, copied in when a build starts:
  // the rule characters, the mark characters, the paragraph-start characters,
  // the rule length in pairs and the half-width correction switch.
  std::string lineString2;
  std::string deletedTopString;
  std::string returnString1;
  int lineStrLength = 15;
  int lineStrLengthS = 0;
};

RunSettings& Run();
// Replaces the instance by a fresh one (tests).
void ResetRun();
