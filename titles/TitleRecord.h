// One registered title: a line of 101 TAB-terminated text fields. Flags are
// "1"/"0", numbers and choices decimal text; every field is kept as the text
// it holds so that a record reads and writes back unchanged.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

struct TitleRecord {
  static constexpr int kFieldCount = 101;

  std::string titleName;  // 1
  std::string joinLines;  // 2
  std::string trimLeadBlanks;  // 3
  std::string breakAtLeadBlank;  // 4
  std::string removeEmptyLines;  // 5
  std::string shortenRows;  // 6
  std::string deleteWorkFile;  // 7
  std::string dateStampPos;  // 8
  std::string cutStart;  // 9
  std::string cutEnd;  // 10
  std::string cutIncludeStart;  // 11
  std::string cutIncludeEnd;  // 12
  std::string searchText1;  // 13
  std::string searchLines;  // 14
  std::string deleteStart;  // 15
  std::string deleteEnd;  // 16
  std::string markToBlank;  // 17
  std::string zenToHan;  // 18
  std::string tabToSpaces;  // 19
  std::string tabWidth;  // 20
  std::string indexKeyword;  // 21
  std::string indexColumn;  // 22
  std::string indexLength;  // 23
  std::string indexColumnBase;  // 24
  std::string noHeader;  // 25
  std::string indexKind;  // 26
  std::string indexRegex;  // 27
  std::string indexLineOffset;  // 28
  std::string noInstall;  // 29
  std::string WebKubun;  // 30
  std::string urlOrPath;  // 31
  std::string followLinks;  // 32
  std::string linkCutIncludeStart;  // 33
  std::string linkCutStart;  // 34
  std::string linkCutIncludeEnd;  // 35
  std::string linkCutEnd;  // 36
  std::string linkDeleteStart;  // 37
  std::string linkDeleteEnd;  // 38
  std::string searchText2;  // 39
  std::string patrolSun;  // 40
  std::string patrolMon;  // 41
  std::string patrolTue;  // 42
  std::string patrolWed;  // 43
  std::string patrolThu;  // 44
  std::string patrolFri;  // 45
  std::string patrolSat;  // 46
  std::string titleByLine;  // 47
  std::string titleLine;  // 48
  std::string titleColumn;  // 49
  std::string titleByRegex;  // 50
  std::string blankAtLineEnd;  // 51
  std::string showUrl;  // 52
  std::string linkSaveMode;  // 53
  std::string linkScope;  // 54
  std::string linkSelect;  // 55
  std::string linkNumbers;  // 56
  std::string settingDate;  // 57
  std::string dateStampFormat;  // 58
  std::string encoding;  // 59
  std::string loginId;  // 60
  std::string loginPassword;  // 61
  std::string webOption;  // 62
  std::string trToRule;  // 63
  std::string tableToRule;  // 64
  std::string tagRule1From;  // 65
  std::string tagRule1To;  // 66
  std::string tagRule2From;  // 67
  std::string tagRule2To;  // 68
  std::string tagRule3From;  // 69
  std::string tagRule3To;  // 70
  std::string tagRule4From;  // 71
  std::string tagRule4To;  // 72
  std::string tagRule5From;  // 73
  std::string tagRule5To;  // 74
  std::string indexPrefix;  // 75
  std::string linkUrlFilter;  // 76
  std::string fileDocFormat;  // 77
  std::string patrolHour;  // 78
  std::string patrolMinute;  // 79
  std::string linkTextFilter;  // 80
  std::string linkTextRegex;  // 81
  std::string linkOrder;  // 82
  std::string linkRangeStart;  // 83
  std::string linkRangeEnd;  // 84
  std::string linkSpecialStart;  // 85
  std::string linkSpecialEnd;  // 86
  std::string tagRule6From;  // 87
  std::string tagRule6To;  // 88
  std::string tagRule7From;  // 89
  std::string tagRule7To;  // 90
  std::string tagRule8From;  // 91
  std::string tagRule8To;  // 92
  std::string tagRule9From;  // 93
  std::string tagRule9To;  // 94
  std::string tagRule10From;  // 95
  std::string tagRule10To;  // 96
  std::string indexCountMode;  // 97
  std::string indexCount;  // 98
  std::string subLinkText;  // 99
  std::string subLinkRegex;  // 100
  std::string subLinkOverwrite;  // 101

  // Field n (1 to 101); fields out of range are an error of the caller.
  std::string& Field(int n);
  const std::string& Field(int n) const;
  // Name of field n as used in code ("titleName" ...), for messages and tests.
  static const char* FieldName(int n);

  // Reads a record line (as stored after "Seikei="): field n is TAB item n;
  // missing fields read as empty; the last item runs to the end or to an LF.
  static TitleRecord Parse(std::string_view line);
  // The record line: every field with TAB, CR and LF removed, each followed by
  // one TAB (101 TABs in all).
  std::string Compose() const;

  bool operator==(const TitleRecord&) const = default;
};

// A flag field counts as on only when it is exactly "1".
inline bool IsOn(std::string_view flag) { return flag == "1"; }
inline const char* FlagText(bool on) { return on ? "1" : "0"; }

// The record a new title gets when the dialog's controls are left as they
// open: field 1 the name, field 57 the registration time
// ("yyyy/mm/dd hh:nn:ss" of now).
TitleRecord NewTitleRecord(const std::string& name, TDateTime now);

// Field 1 of a record line, without parsing the rest.
std::string TitleNameOf(std::string_view recordLine);

// ---- tag rules ----
struct TagRule {
  std::string from;  // HTML text to replace
  std::string to;    // its replacement
  bool operator==(const TagRule&) const = default;
};

// Grid rows 1 to 10 held in the record (fields 65-74 and 87-96).
inline constexpr int kRecordTagRules = 10;
// Grid rows 11 to 50 held in the title's tag-rule file.
inline constexpr int kFileTagRules = 40;

std::array<TagRule, kRecordTagRules> RecordTagRules(const TitleRecord& record);
// Stores the ten rows into the record (cells cleaned of TAB, CR and LF).
void SetRecordTagRules(TitleRecord& record, const std::array<TagRule, kRecordTagRules>& rules);

// workDir + "/" + on-disk name of deleteFileNameString(titleName) + "HTML2TXT.txt".
std::string TagRuleFilePath(const std::string& titleName);

// Rows 11 on from the title's tag-rule file: item 1 and item 2 of each line
// that is not blank, at most 40 rows (the grid's); empty when the file is
// missing. unreadable, when given, tells a file that is there but could not
// be read (also empty).
std::vector<TagRule> ReadTagRuleFile(const std::string& titleName, bool* unreadable = nullptr);
// Every line of the rules file at path (on disk) as a rule, as the patrol
// applies them: a file kept by hand may hold more than the grid's rows.
std::vector<TagRule> ReadTagRuleFileAt(const std::string& path);

// Writes grid rows 11 to 50 (rows beyond 40 are ignored): one line per row
// whose "from" cell is not empty, cells cleaned of TAB, CR and LF; deletes
// the file when no row qualifies. On a failed write the old file stays, the
// user is told and false is returned.
bool WriteTagRuleFile(const std::string& titleName, const std::vector<TagRule>& rows);
