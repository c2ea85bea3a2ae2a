// Folder listings failing on demand: while a ListingFails lives, reading the
// entries of one folder fails with EIO once `given` of them were read, after
// the folder opened as usual, as on a failing disk or a share that drops in
// the middle of a listing. Other folders are listed as usual.
#pragma once
#include <string>

namespace testing_support {

class ListingFails {
 public:
  explicit ListingFails(const std::string& folder, int given = 0);
  ~ListingFails();
  ListingFails(const ListingFails&) = delete;
  ListingFails& operator=(const ListingFails&) = delete;
  // How many listings of the folder failed so far.
  int failed() const;
};

}  // namespace testing_support
