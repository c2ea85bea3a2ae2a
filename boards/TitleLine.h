// Title lines that the board registration writes itself (mixi communities,
// folomy templates, forum boards): a fixed number of fields, each cleaned of
// TAB, CR and LF and followed by one TAB. Fields a line does not hold read as
// empty, as for any title record.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The index keyword of the board titles (field 21, a regular expression): a
// message number of one to four digits, a full stop and a blank at the start
// of a line, as the message-log builder begins each message heading.
inline constexpr std::string_view kMessageNumberIndexPattern =
    R"(^[0-9]\.\x20|^[0-9][0-9]\.\x20|^[0-9][0-9][0-9]\.\x20|^[0-9][0-9][0-9][0-9]\.\x20)";

// The fields of one title line by number: field n is Field(n), 1 to the count
// given at construction; every field starts empty.
class TitleLine {
 public:
  explicit TitleLine(int fieldCount) : fields_(static_cast<std::size_t>(fieldCount)) {}

  int Count() const { return static_cast<int>(fields_.size()); }
  std::string& Field(int n) { return fields_.at(static_cast<std::size_t>(n - 1)); }
  const std::string& Field(int n) const { return fields_.at(static_cast<std::size_t>(n - 1)); }
  // Sets each of the listed fields to value.
  void Set(std::initializer_list<int> fields, std::string_view value);
  // Sets fields first to last (inclusive) to value.
  void SetRange(int first, int last, std::string_view value);
  // Drops the fields after count.
  void Truncate(int count);

  // The line: every field without TAB, CR and LF, each followed by one TAB.
  std::string Compose() const;

 private:
  std::vector<std::string> fields_;
};
