#include "titles/MailAccounts.h"

#include "core/Helpers.h"
#include "platform/Sjis.h"
#include "titles/TitleRecord.h"

namespace {
std::string Item(const std::string& text, int n) { return FindAnsiStrItem(text + "\n", '\t', n); }

// The text without the blanks at its two ends, half-width and full-width
// (the full-width blank a Japanese input method types for the space key).
std::string WithoutEndBlanks(const std::string& text) {
  std::size_t first = std::string::npos, end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = platform::SjisCharLen(text, i);
    const bool blank = text[i] == ' ' || (n == 2 && text.compare(i, 2, "\x81\x40") == 0);
    if (!blank) {
      if (first == std::string::npos) first = i;
      end = i + n;
    }
    i += n;
  }
  return first == std::string::npos ? std::string() : text.substr(first, end - first);
}
}  // namespace

int PortBoxNumber(const std::string& text) {
  int number = 0, digits = 0;
  for (std::size_t i = 0; i < text.size(); ++digits) {
    const std::size_t n = platform::SjisCharLen(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto trail = n == 2 ? static_cast<unsigned char>(text[i + 1]) : 0;
    int digit = -1;
    if (n == 1 && lead >= '0' && lead <= '9') digit = lead - '0';
    else if (n == 2 && lead == 0x82 && trail >= 0x4F && trail <= 0x58) digit = trail - 0x4F;  // "０" to "９"
    if (digit < 0 || digits == 5) return -1;
    number = number * 10 + digit;
    i += n;
  }
  return digits == 0 ? -1 : number;
}

AccountFields ReadAccount(const std::string& record) {
  AccountFields f;
  f.name = Item(record, 1);
  // A host name or port never holds a blank; one typed or pasted around them
  // cannot be seen in the boxes.
  f.server = WithoutEndBlanks(Item(record, 2));
  f.port = WithoutEndBlanks(Item(record, 3));
  f.user = Item(record, 4);
  f.password = ScramblePassword(true, Item(record, 5));
  f.alwaysUse = Item(record, 6) == "1";
  return f;
}

// A TAB, CR or LF typed or pasted into a box would split the stored item
// string; the scrambled password never holds one.
std::string ComposeAccount(const AccountFields& f) {
  return DeleteTabCrLf(f.name) + '\t' + DeleteTabCrLf(f.server) + '\t' + DeleteTabCrLf(f.port) + '\t' +
         DeleteTabCrLf(f.user) + '\t' + ScramblePassword(false, f.password) + '\t' + (f.alwaysUse ? "1" : "0");
}

ProxyFields ReadProxySet(const std::string& proxySet) {
  ProxyFields f;
  // A host name or port never holds a blank; one typed or pasted around them
  // cannot be seen in the boxes.
  f.server = WithoutEndBlanks(Item(proxySet, 1));
  f.port = WithoutEndBlanks(Item(proxySet, 2));
  f.id = Item(proxySet, 3);
  f.password = ScramblePassword(true, Item(proxySet, 4));
  return f;
}

std::string ComposeProxySet(const ProxyFields& f) {
  return DeleteTabCrLf(f.server) + '\t' + DeleteTabCrLf(f.port) + '\t' + DeleteTabCrLf(f.id) + '\t' +
         ScramblePassword(false, f.password);
}

AccountFields AccountEditor::Fields(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= list_.Count()) return {};
  return ReadAccount(list_[static_cast<std::size_t>(index)]);
}

std::string AccountEditor::NameOf(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= list_.Count()) return {};
  return Item(list_[static_cast<std::size_t>(index)], 1);
}

int AccountEditor::AddNew() {
  list_.Add("");
  current_ = static_cast<int>(list_.Count()) - 1;
  return current_;
}

bool AccountEditor::Delete(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list_.Count() || list_.Count() <= 1) return false;
  list_.Delete(static_cast<std::size_t>(index));
  current_ = 0;
  return true;
}

AccountEditor::RegisterResult AccountEditor::Register(const AccountFields& f) {
  for (std::size_t i = 0; i < list_.Count(); ++i)
    if (static_cast<int>(i) != current_ && Item(list_[i], 1) == DeleteTabCrLf(f.name))
      return RegisterResult::Duplicate;
  const std::string record = ComposeAccount(f);
  if (current_ < 0 || static_cast<std::size_t>(current_) >= list_.Count()) {
    // Nothing to write over (every account was dropped): the account is added.
    list_.Add(record);
    current_ = static_cast<int>(list_.Count()) - 1;
  } else {
    list_[static_cast<std::size_t>(current_)] = record;
  }
  if (f.alwaysUse)
    for (std::size_t i = 0; i < list_.Count(); ++i)
      if (static_cast<int>(i) != current_ && !list_[i].empty()) list_[i] = SetAnsiStrItem(list_[i], "0", '\t', 6);
  return RegisterResult::Stored;
}

platform::StringList AccountEditor::Finished() const {
  platform::StringList out;
  for (const std::string& r : list_)
    if (!Item(r, 1).empty()) out.Add(r);
  return out;
}
