// The formatting switches and values of one build. The install dialog fills
// them from a title record or a built-in log profile and ends with its outcome
// (formatOnly, installOnly); the install pipeline, the formatter and the index
// steps read them. One process-wide instance, reached through Run().
#pragma once
#include <map>
#include <string>

#include "platform/DateTime.h"

struct RunSettings {
  // The install dialog's switches (its check boxes in brackets).
  bool swJoinLines = false;         // CheckBox1
  bool swLeadBlanks = false;        // CheckBox3
  bool swBreakAtLeadBlank = false;  // CheckBox6
  bool swRemoveEmptyLines = false;  // CheckBox4
  bool swShortenRows = false;       // CheckBox2
  bool swDeleteWork = false;        // CheckBox5
  bool swAddDate = false;           // CheckBox7
  bool swCutOut = false;            // CheckBox8
  bool swDelete = false;            // CheckBox10
  bool swNoHeader = false;          // CheckBox13
  bool swIndex = false;             // CheckBox14
  bool swBlankAtLineEnd = false;    // CheckBox15
  bool titleByRegex = false;
  int dateStampPos = 0;             // 0 none, 1 title then date, 2 date then title
  std::string dateStampFormat;
  int indexKind = -1;
  int titleLine = 0, titleColumn = 0;
  // Range deletion (DeleteRanges).
  std::string deleteStart, deleteEnd;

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

  // The dialog's outcome: both 0 run everything, formatOnly 1 formats only,
  // installOnly 1 installs only, both 1 cancel.
  int formatOnly = 0;
  int installOnly = 0;

  // Set by the sources before a build.
  std::string nextDocTitle;      // one-shot document title
  std::string nextDocFileTitle;  // one-shot document title of a file
  int patrolTitleIdx = 0;        // title of the patrol and file-patrol modes
  std::string patrolTitleName;
  bool hasLinkPageSections = false;

  // Kept by the install from build to build: the file names of the documents
  // made with a date stamp within the last second, with the time each was
  // made.
  std::map<std::string, TDateTime> recentStampedNames;
};

RunSettings& Run();
// Replaces the instance by a fresh one (tests).
void ResetRun();
