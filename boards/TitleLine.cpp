/*
 * Set and SetRange write fields through Field, which throws std::out_of_range for a number outside
 * 1 to Count(); Truncate only shortens; Compose joins the cleaned fields.
 */
#include "boards/TitleLine.h"

#include "core/Helpers.h"
#include "titles/TitleRecord.h"

void TitleLine::Set(std::initializer_list<int> fields, std::string_view value) {
  for (int n : fields) Field(n) = value;
}

void TitleLine::SetRange(int first, int last, std::string_view value) {
  for (int n = first; n <= last; ++n) Field(n) = value;
}

void TitleLine::Truncate(int count) {
  if (count < Count()) fields_.resize(static_cast<std::size_t>(count));
}

// Fields "a", "b" and "" compose to "a\tb\t\t", so an empty field still keeps its place.
std::string TitleLine::Compose() const {
  std::string line;
  for (const std::string& field : fields_) {
    line += DeleteTabCrLf(field);
    line += '\t';
  }
  return line;
}
