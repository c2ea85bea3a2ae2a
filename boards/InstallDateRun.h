// Install dates of the board, log and feed sources within one run (one
// patrol or one import command). The first source of a key read in the run
// takes a snapshot of the key; every source of that key is filtered against
// the snapshot and starts its newest date from it, so no topic, board or file
// loses messages older than another one's newest; after each build the key
// becomes the later of itself and that source's newest date, so a run
// stopped halfway keeps what it stored. A source whose document is not made
// holds the key at the run's snapshot for the rest of the run.
#pragma once
#include <string>

#include "platform/DateTime.h"

// Opens a run for its lifetime; a run opened inside another joins it.
class InstallDateRun {
 public:
  InstallDateRun();
  ~InstallDateRun();
  InstallDateRun(const InstallDateRun&) = delete;
  InstallDateRun& operator=(const InstallDateRun&) = delete;
  static bool Active();
};

// The date text that a source of this install-date key (a settings field such
// as App().NifWebInstallDate) is filtered against: the key's value when the
// run first met it (outside a run, its value now), first brought back to the
// present when it lay far ahead of the clock (LowerFarAheadInstallDate).
std::string RunInstallDate(std::string& installDateKey);
// A since-date far ahead of the clock (beyond MayRaiseInstallDate) becomes the
// present, "yyyy/mm/dd hh:nn:ss"; true when it did. Such a date is what a
// clock once set years ahead and then put right leaves behind (or a message
// dated so before such dates were refused): every message and mail written
// until that day would be passed over. What comes from now on is taken again.
bool LowerFarAheadInstallDate(std::string& installDateKey);
// Starts a board or log source: returns RunInstallDate and sets
// App().tNewestForumDateTime to that date.
std::string BeginBoardSource(std::string& installDateKey);
// After a source's document text is built: the key becomes the later of its
// value and newest (no later than InstallDateCap), written
// "yyyy/mm/dd hh:nn:ss"; a later key stays as it is.
void StoreInstallDate(std::string& installDateKey, TDateTime newest);
// StoreInstallDate with App().tNewestForumDateTime.
void StoreBoardInstallDate(std::string& installDateKey);
// A source of this key made no document. Within a run the key goes back to
// the date the run filters against and is capped there (CapInstallDate), so
// no later source of the run raises it:
// a date raised by another source would pass over this one's messages at the
// next run. Outside a run it goes back to dateBefore, its value before the
// source.
void KeepInstallDateForRetry(std::string& installDateKey, const std::string& dateBefore);
// A message dated at made no document: for the rest of the run the key rises
// no further than that date, so the next run, taking what is dated on or
// after it, offers the message again. Nothing outside a run.
void CapInstallDate(const std::string& installDateKey, TDateTime at);
// The latest date the key may rise to in this run: the earliest CapInstallDate
// date, +infinity when there is none or outside a run.
TDateTime InstallDateCap(const std::string& installDateKey);
// Files a run writes in parts: whether NoteWrittenInRun has noted the path
// in this run (never outside a run).
bool WrittenEarlierInRun(const std::string& path);
void NoteWrittenInRun(const std::string& path);
