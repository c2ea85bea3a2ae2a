// Calls from the main window into the subsystems that sit above core (document
// list, Palm Desktop, titles, patrol). Each hook is empty until its subsystem
// installs it at program start (app/main.cpp); an empty hook does nothing.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/StringList.h"

struct MainHooks {
  // Palm Desktop: its folder ("" when not installed), and its users read from
  // the users file into the three lists (-1 when the file cannot be read).
  std::function<std::string()> GetPalmDesktopPath;
  std::function<int(const std::string& usersFile, platform::StringList& names,
                    platform::StringList& dirs, platform::StringList& ids)>
      LoadPalmUsers;
  std::function<void()> StartHotSync;
  std::function<void()> RunInstallTool;

  // Document list and viewer.
  std::function<void()> RebuildDocList;
  std::function<void()> RefreshDocListIcons;
  std::function<void(int row, bool selected)> ListView1SelectItem;
  std::function<void(const std::string& firstLine)> BuildIndexTree;
  std::function<void()> BuildRuleLines;

  // The start-up option dialog: shown with the two flags, stores them back.
  std::function<void(bool& patrolAtStartup, bool& quitAfterPatrol)> ShowOptionSet;

  // Patrol: schedule list, start-up patrol, schedule timer tick. After the
  // start-up patrol the patrol asks RequestMainClose() when quitAfterPatrol
  // is set and the run was not cancelled.
  std::function<void()> BuildScheduleList;
  // Marks the schedule timer held from now on (see ScheduleHeldFromNow).
  std::function<void()> HoldSchedule;
  std::function<void()> RunAutomaticPatrol;
  std::function<void()> Timer3Timer;

  // Files dropped on the main window from outside the program (on-disk paths,
  // in the order the drop gives them).
  std::function<void(const std::vector<std::string>& paths)> DropFiles;
};

MainHooks& Hooks();

// Asks the main window to close through its normal close path. Called by the
// start-up and by the patrol's quit-after switch; a request made while the
// start-up runs is carried out once the start-up has returned.
void RequestMainClose();
void SetMainCloseSink(std::function<void()> sink);
