// Copying outputs to a PocketPC handheld through its connection library
// (platform/PocketPc.h): the folder command "指定ﾌｫﾙﾀﾞ(&S)" (N34,
// SpeedButton17) sends the .pdb, .txt, .html and .jpg outputs whose send
// switch is on to the device folders of fileCopyDir; "ﾌｧｲﾙ選択(&F)..." (N35)
// sends the files picked in an open dialog.
#pragma once
#include <string>

class TMainForm;

// Copies one file to the device. localPath on disk; devicePath CP932, as
// "\My Documents\name". 1 written, 0 no such local file or it cannot be read,
// -1 no connection library, -2 no connection, -3 the device file cannot be
// created or written.
int CopyFileToPocketPC(const std::string& localPath, const std::string& devicePath);

void SpeedButton17Click(TMainForm& form);
void N35Click(TMainForm& form);
// Connects N34, SpeedButton17 and N35 of the main window.
void ConnectPocketPcTransfer(TMainForm& form);
