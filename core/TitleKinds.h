// The title kinds, the built-in titles, the log profiles and the sample-title
// import from "Template.tpl".
#pragma once
#include <string>

#include "platform/StringList.h"

// Empties App().titleKindList and adds the 23 kinds ("name\tcode\tcol3\tcol4"),
// then empties App().sampleTitleList and adds the 7 sample names.
void BuildTitleKindList();

// The three built-in title records (Document, DocumentA, AsDocument), added
// when there is no settings file.
void AddBuiltInTitles(platform::StringList& seikeiList);

// Start value of niftyLogProfile.
const std::string& DefaultNiftyLogProfile();

// The log profiles follow the titles named for them: niftyLogProfile is the
// record of the last title named "NiftyTTY_LOG" (DefaultNiftyLogProfile()
// without one), cmnLogProfile that of the last "CMN_LOG" (empty without one).
void TakeLogProfiles();

// True when OldVersion differs from NewVersion and SeikeiList holds at most 3
// titles.
bool NeedsSampleTitleImport();

// Imports the records of workDir + "/Template.tpl" whose names are sample
// titles: appends them to SeikeiList and selects them in CheckedWeb (and
// savedCheckedWeb). Returns the number imported, or -1 when the template
// cannot be read (then nothing changes).
int ImportSampleTitles();
