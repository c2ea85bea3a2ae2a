// The POP3 accounts and the proxy setting as the accounts dialog edits them.
// An account record is six TAB-separated items with no TAB after the last:
// name, server, port, user ID, scrambled password, always-use flag ("1"/"0").
// ProxySet is four items: server, port, ID, scrambled password.
#pragma once
#include <string>

#include "platform/StringList.h"

// One account as the dialog shows it (password in clear, CP932).
struct AccountFields {
  std::string name, server, port, user, password;
  bool alwaysUse = false;
};

// Reads a record (read with "\n" appended so that the last item runs to the
// end); the password comes back unscrambled, the server and port without
// blanks at their ends.
AccountFields ReadAccount(const std::string& record);
// The record to store: the password scrambled, no final TAB.
std::string ComposeAccount(const AccountFields& f);

// The number in a port box (an account's or the proxy's, read without the
// blanks at its ends): one to five digits, half-width or full-width (typed
// with the Japanese input method on, "１１０"), read as its number even when
// it is no port, for the message that names it; -1 for anything else.
int PortBoxNumber(const std::string& text);
// Whether that number is a port: 1 to 65535.
inline bool IsPortNumber(int number) { return number >= 1 && number <= 65535; }

struct ProxyFields {
  std::string server, port, id, password;
};
// The server and port come without blanks at their ends.
ProxyFields ReadProxySet(const std::string& proxySet);
std::string ComposeProxySet(const ProxyFields& f);

// The dialog's copy of mailAccountList and the index of the account shown.
class AccountEditor {
 public:
  explicit AccountEditor(const platform::StringList& accounts) : list_(accounts) {}

  const platform::StringList& list() const { return list_; }
  int current() const { return current_; }
  void SetCurrent(int index) { current_ = index; }

  // The fields of entry index; all empty when there is no such entry.
  AccountFields Fields(int index) const;
  std::string NameOf(int index) const;

  // Appends an empty entry and makes it current; returns its index.
  int AddNew();
  // Deletes entry index while more than one account is left; the first entry
  // becomes current. False when nothing was deleted.
  bool Delete(int index);

  enum class RegisterResult { Stored, Duplicate };
  // Stores f in the current entry (appended when the list is empty). Refused
  // when another entry carries the same name. A set always-use flag clears
  // the flag of every other entry.
  RegisterResult Register(const AccountFields& f);

  // What the list becomes when the dialog closes: entries without a name
  // are dropped.
  platform::StringList Finished() const;

 private:
  platform::StringList list_;
  int current_ = 0;
};
