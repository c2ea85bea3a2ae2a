/*
 * Maps a title record, one line of tab-separated text items, to and from the named string fields
 * of TitleRecord. Two parallel tables, kFields of member pointers and kFieldNames, turn a 1-based
 * field number into a member and its name, so Field, Parse, Compose and the tag-rule helpers all
 * follow one order. Parse reads the line item by item in that order, Compose writes it back with a
 * tab after each field, and NewTitleRecord supplies a new title's defaults. The ten tag rules sit
 * in two separate runs of fields, which TagRuleField maps from a row number.
 */
#include "titles/TitleRecord.h"


#include "core/Helpers.h"
#include "platform/Codec.h"

namespace {

using Member = std::string TitleRecord::*;

// The position here fixes each field's number and its place in the line: field n is entry n-1, so
// titleName is field 1, tagRule1From field 65 and tagRule6From field 87. Inserting or moving an
// entry renumbers every later field, including those TagRuleField hard-codes.
constexpr Member kFields[TitleRecord::kFieldCount] = {
    &TitleRecord::titleName,
    &TitleRecord::joinLines,
    &TitleRecord::trimLeadBlanks,
    &TitleRecord::breakAtLeadBlank,
    &TitleRecord::removeEmptyLines,
    &TitleRecord::shortenRows,
    &TitleRecord::deleteWorkFile,
    &TitleRecord::dateStampPos,
    &TitleRecord::cutStart,
    &TitleRecord::cutEnd,
    &TitleRecord::cutIncludeStart,
    &TitleRecord::cutIncludeEnd,
    &TitleRecord::searchText1,
    &TitleRecord::searchLines,
    &TitleRecord::deleteStart,
    &TitleRecord::deleteEnd,
    &TitleRecord::markToBlank,
    &TitleRecord::zenToHan,
    &TitleRecord::tabToSpaces,
    &TitleRecord::tabWidth,
    &TitleRecord::indexKeyword,
    &TitleRecord::indexColumn,
    &TitleRecord::indexLength,
    &TitleRecord::indexColumnBase,
    &TitleRecord::noHeader,
    &TitleRecord::indexKind,
    &TitleRecord::indexRegex,
    &TitleRecord::indexLineOffset,
    &TitleRecord::noInstall,
    &TitleRecord::WebKubun,
    &TitleRecord::urlOrPath,
    &TitleRecord::followLinks,
    &TitleRecord::linkCutIncludeStart,
    &TitleRecord::linkCutStart,
    &TitleRecord::linkCutIncludeEnd,
    &TitleRecord::linkCutEnd,
    &TitleRecord::linkDeleteStart,
    &TitleRecord::linkDeleteEnd,
    &TitleRecord::searchText2,
    &TitleRecord::patrolSun,
    &TitleRecord::patrolMon,
    &TitleRecord::patrolTue,
    &TitleRecord::patrolWed,
    &TitleRecord::patrolThu,
    &TitleRecord::patrolFri,
    &TitleRecord::patrolSat,
    &TitleRecord::titleByLine,
    &TitleRecord::titleLine,
    &TitleRecord::titleColumn,
    &TitleRecord::titleByRegex,
    &TitleRecord::blankAtLineEnd,
    &TitleRecord::showUrl,
    &TitleRecord::linkSaveMode,
    &TitleRecord::linkScope,
    &TitleRecord::linkSelect,
    &TitleRecord::linkNumbers,
    &TitleRecord::settingDate,
    &TitleRecord::dateStampFormat,
    &TitleRecord::encoding,
    &TitleRecord::loginId,
    &TitleRecord::loginPassword,
    &TitleRecord::webOption,
    &TitleRecord::trToRule,
    &TitleRecord::tableToRule,
    &TitleRecord::tagRule1From,
    &TitleRecord::tagRule1To,
    &TitleRecord::tagRule2From,
    &TitleRecord::tagRule2To,
    &TitleRecord::tagRule3From,
    &TitleRecord::tagRule3To,
    &TitleRecord::tagRule4From,
    &TitleRecord::tagRule4To,
    &TitleRecord::tagRule5From,
    &TitleRecord::tagRule5To,
    &TitleRecord::indexPrefix,
    &TitleRecord::linkUrlFilter,
    &TitleRecord::fileDocFormat,
    &TitleRecord::patrolHour,
    &TitleRecord::patrolMinute,
    &TitleRecord::linkTextFilter,
    &TitleRecord::linkTextRegex,
    &TitleRecord::linkOrder,
    &TitleRecord::linkRangeStart,
    &TitleRecord::linkRangeEnd,
    &TitleRecord::linkSpecialStart,
    &TitleRecord::linkSpecialEnd,
    &TitleRecord::tagRule6From,
    &TitleRecord::tagRule6To,
    &TitleRecord::tagRule7From,
    &TitleRecord::tagRule7To,
    &TitleRecord::tagRule8From,
    &TitleRecord::tagRule8To,
    &TitleRecord::tagRule9From,
    &TitleRecord::tagRule9To,
    &TitleRecord::tagRule10From,
    &TitleRecord::tagRule10To,
    &TitleRecord::indexCountMode,
    &TitleRecord::indexCount,
    &TitleRecord::subLinkText,
    &TitleRecord::subLinkRegex,
    &TitleRecord::subLinkOverwrite
};

// Must list the same members in the same order as kFields, since FieldName indexes it with the
// same n-1.
constexpr const char* kFieldNames[TitleRecord::kFieldCount] = {
    "titleName",
    "joinLines",
    "trimLeadBlanks",
    "breakAtLeadBlank",
    "removeEmptyLines",
    "shortenRows",
    "deleteWorkFile",
    "dateStampPos",
    "cutStart",
    "cutEnd",
    "cutIncludeStart",
    "cutIncludeEnd",
    "searchText1",
    "searchLines",
    "deleteStart",
    "deleteEnd",
    "markToBlank",
    "zenToHan",
    "tabToSpaces",
    "tabWidth",
    "indexKeyword",
    "indexColumn",
    "indexLength",
    "indexColumnBase",
    "noHeader",
    "indexKind",
    "indexRegex",
    "indexLineOffset",
    "noInstall",
    "WebKubun",
    "urlOrPath",
    "followLinks",
    "linkCutIncludeStart",
    "linkCutStart",
    "linkCutIncludeEnd",
    "linkCutEnd",
    "linkDeleteStart",
    "linkDeleteEnd",
    "searchText2",
    "patrolSun",
    "patrolMon",
    "patrolTue",
    "patrolWed",
    "patrolThu",
    "patrolFri",
    "patrolSat",
    "titleByLine",
    "titleLine",
    "titleColumn",
    "titleByRegex",
    "blankAtLineEnd",
    "showUrl",
    "linkSaveMode",
    "linkScope",
    "linkSelect",
    "linkNumbers",
    "settingDate",
    "dateStampFormat",
    "encoding",
    "loginId",
    "loginPassword",
    "webOption",
    "trToRule",
    "tableToRule",
    "tagRule1From",
    "tagRule1To",
    "tagRule2From",
    "tagRule2To",
    "tagRule3From",
    "tagRule3To",
    "tagRule4From",
    "tagRule4To",
    "tagRule5From",
    "tagRule5To",
    "indexPrefix",
    "linkUrlFilter",
    "fileDocFormat",
    "patrolHour",
    "patrolMinute",
    "linkTextFilter",
    "linkTextRegex",
    "linkOrder",
    "linkRangeStart",
    "linkRangeEnd",
    "linkSpecialStart",
    "linkSpecialEnd",
    "tagRule6From",
    "tagRule6To",
    "tagRule7From",
    "tagRule7To",
    "tagRule8From",
    "tagRule8To",
    "tagRule9From",
    "tagRule9To",
    "tagRule10From",
    "tagRule10To",
    "indexCountMode",
    "indexCount",
    "subLinkText",
    "subLinkRegex",
    "subLinkOverwrite"
};

// Field numbers of tag-rule row r (1 to 10), column 0; column 1 is the next field.
int TagRuleField(int row) { return row <= 5 ? 65 + 2 * (row - 1) : 87 + 2 * (row - 6); }

}  // namespace

// No range check here: n must be 1 to kFieldCount, unlike FieldName, which returns an empty name
// outside that range.
std::string& TitleRecord::Field(int n) { return this->*kFields[n - 1]; }
const std::string& TitleRecord::Field(int n) const { return this->*kFields[n - 1]; }
const char* TitleRecord::FieldName(int n) {
  return n >= 1 && n <= kFieldCount ? kFieldNames[n - 1] : "";
}

TitleRecord TitleRecord::Parse(std::string_view line) {
  TitleRecord r;
  std::size_t start = 0;
  // Each pass takes the text up to the next tab as field n. Items past the last field number are
  // ignored, and once the tabs run out the remaining fields stay empty: "A\tB" gives titleName A,
  // joinLines B and nothing else.
  for (int n = 1; n <= kFieldCount; ++n) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      // The last item runs to the end of the text or to its first LF.
      std::size_t lf = line.find('\n', start);
      // With no LF the item runs to the end of the line; a CR just before the LF stays in the
      // field.
      r.Field(n) = std::string(line.substr(start, lf == std::string_view::npos ? line.size() - start : lf - start));
      break;
    }
    r.Field(n) = std::string(line.substr(start, tab - start));
    start = tab + 1;
  }
  return r;
}

std::string TitleRecord::Compose() const {
  std::string out;
  // One tab per field plus all field lengths; an upper bound, since dropped characters only
  // shorten the output.
  std::size_t size = kFieldCount;
  for (Member m : kFields) size += (this->*m).size();
  out.reserve(size);
  for (Member m : kFields) {
    // Tab, CR and LF are dropped so a value can neither shift later fields nor split the record
    // line. Every field, the last included, is followed by a tab, so Parse of the result gives
    // back the same fields.
    for (char c : this->*m)
      if (c != '\t' && c != '\r' && c != '\n') out += c;
    out += '\t';
  }
  return out;
}

// Fields not set here, such as cutStart, urlOrPath, WebKubun and the login fields, stay empty.
// Flags default to "0" or "1", all seven patrol days are on, tabWidth is 4, searchLines 20, and
// settingDate holds now in the yyyy/mm/dd hh:nn:ss pattern.
TitleRecord NewTitleRecord(const std::string& name, TDateTime now) {
  TitleRecord r;
  r.titleName = name;
  r.joinLines = "1";
  r.trimLeadBlanks = "1";
  r.breakAtLeadBlank = "1";
  r.removeEmptyLines = "0";
  r.shortenRows = "1";
  r.deleteWorkFile = "1";
  r.dateStampPos = "1";
  r.cutIncludeStart = "0";
  r.cutIncludeEnd = "0";
  r.searchLines = "20";
  r.markToBlank = "0";
  r.zenToHan = "0";
  r.tabToSpaces = "0";
  r.tabWidth = "4";
  r.indexColumn = "1";
  r.indexLength = "1";
  r.indexColumnBase = "0";
  r.noHeader = "0";
  r.indexKind = "2";
  r.indexRegex = "0";
  r.indexLineOffset = "0";
  r.noInstall = "0";
  r.followLinks = "0";
  r.linkCutIncludeStart = "0";
  r.linkCutIncludeEnd = "0";
  for (std::string* day : {&r.patrolSun, &r.patrolMon, &r.patrolTue, &r.patrolWed, &r.patrolThu, &r.patrolFri,
                           &r.patrolSat})
    *day = "1";
  r.titleByLine = "0";
  r.titleLine = "1";
  r.titleColumn = "1";
  r.titleByRegex = "0";
  r.blankAtLineEnd = "0";
  r.showUrl = "0";
  r.linkSaveMode = "0";
  r.linkScope = "0";
  r.linkSelect = "0";
  r.settingDate = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now);
  r.dateStampFormat = "mmdd_hhnnss";
  r.encoding = J("自動");
  r.trToRule = "0";
  r.tableToRule = "0";
  r.linkUrlFilter = "http://";
  r.fileDocFormat = "0";
  r.linkTextRegex = "0";
  r.linkOrder = "0";
  r.indexCountMode = "0";
  r.indexCount = "0";
  r.subLinkRegex = "0";
  r.subLinkOverwrite = "0";
  return r;
}

// Reads item 1 of the tab-separated line through FindAnsiStrItem without building a whole
// TitleRecord.
std::string TitleNameOf(std::string_view recordLine) { return FindAnsiStrItem(recordLine, '\t', 1); }

std::array<TagRule, kRecordTagRules> RecordTagRules(const TitleRecord& record) {
  std::array<TagRule, kRecordTagRules> rules;
  for (int row = 1; row <= kRecordTagRules; ++row) {
    // TagRuleField covers rows 1 to 10, the from value at its field and the to value at the next:
    // row 3 reads fields 69 and 70 (tagRule3From/To), row 7 fields 89 and 90 (tagRule7From/To).
    rules[row - 1].from = record.Field(TagRuleField(row));
    rules[row - 1].to = record.Field(TagRuleField(row) + 1);
  }
  return rules;
}

void SetRecordTagRules(TitleRecord& record, const std::array<TagRule, kRecordTagRules>& rules) {
  for (int row = 1; row <= kRecordTagRules; ++row) {
    // Each value passes through DeleteTabCrLf on the way in, using the same row-to-field mapping
    // that RecordTagRules reads.
    record.Field(TagRuleField(row)) = DeleteTabCrLf(rules[row - 1].from);
    record.Field(TagRuleField(row) + 1) = DeleteTabCrLf(rules[row - 1].to);
  }
}

