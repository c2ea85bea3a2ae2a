// TFormArchiver (form "FormArchiver", never shown): zips one text file into
// "temp.zip" in the work folder for the image-wrapped copies.
#pragma once
#include <string>

#include "platform/ArchiverLibrary.h"

class TFormArchiver {
 public:
  TFormArchiver();
  ~TFormArchiver();
  TFormArchiver(const TFormArchiver&) = delete;
  TFormArchiver& operator=(const TFormArchiver&) = delete;

  // Compresses TxtFileName into workDir + "/temp.zip" (an old one is deleted
  // first; one that cannot be deleted makes the call fail). True when the
  // archive was made; it then holds the text under its file name.
  bool ZipTextFile();

  std::string TxtFileName;  // the text's path on disk
  const char* Caption = "FormArchiver";
  platform::ArcWindow Handle;
};

// The instance while a caller uses it.
extern TFormArchiver* FormArchiver;

// How long ZipTextFile waits for the old archive to go and for the new one to
// appear (milliseconds; the default is a few seconds). Tests shorten it.
void SetZipTextFileWait(int milliseconds);
