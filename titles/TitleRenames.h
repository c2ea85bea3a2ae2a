// The patrol selections know titles by name: a title renamed in place (by the
// title dialog, the title update or a template written over it) takes its
// selections along.
#pragma once
#include <string>

#include "platform/StringList.h"

// A patrol selection ("count TAB name TAB name ...") after the title `from`
// was renamed to `to`: its items `from` become `to`. When another title keeps
// the old name, that name stays selected for it and `to` is added. Anything
// else stays as it is.
std::string RenameInSelection(const std::string& selection, const std::string& from, const std::string& to,
                              bool oldNameKept);

// The title at index of titles (as they stand now) was named `from` before:
// the patrol selections and the start-up selections follow its new name.
void FollowTitleRename(const platform::StringList& titles, std::size_t index, const std::string& from);

// before and after hold the same titles at the same places, some of them
// replaced: every replaced title whose name changed takes its selections along.
void FollowTitleRenames(const platform::StringList& before, const platform::StringList& after);
