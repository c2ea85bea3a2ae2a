// One field per settings key, named exactly after its key, with the built-in
// defaults set by SetDefaultSettings (core/Settings.h). Texts are CP932.
#pragma once
#include <cstdint>
#include <string>

struct SettingsFields {
  // Formatter values.
  std::int32_t unit3Font = 0;
  std::string lineString2;
  std::string returnString1;
  std::int32_t lineStrLength = 15;
  std::int32_t lineStrLengthS = 0;
  std::int32_t installFileName = 0;
  std::string deletedTopString;
  // File and drop options.
  std::string fileExtension;
  std::string dragDrop;
  std::string urlOption;
  // Import sources, folders and since-dates.
  std::string Mailer;
  std::string NiftyTerm;
  std::string OE5MailFolder;
  std::string NiftyLogFolder1, NiftyLogFolder2, NiftyLogFolder3, NiftyLogFolder4, NiftyLogFolder5;
  std::string InternetMailFolder1, InternetMailFolder2, InternetMailFolder3, InternetMailFolder4,
      InternetMailFolder5, InternetMailFolder10;
  std::string NotesMailFolder;
  std::string INCMLogFolder;
  std::string INCMLogFolder1;
  std::string OE5MailDate;
  std::string InternetMailDate1, InternetMailDate2, InternetMailDate3, InternetMailDate4,
      InternetMailDate5, InternetMailDate10;
  std::string NotesMailDate;
  std::string NiftyMailDate1, NiftyMailDate2, NiftyMailDate3, NiftyMailDate4;
  std::string MailInstallDate;
  std::string NiftyForumDate1, NiftyForumDate2, NiftyForumDate3, NiftyForumDate4;
  // Option strings (items in titles/OptionStrings.h).
  std::string MailOption;
  std::string WebMailOption;
  std::string ForumOption;
  std::string INCMOption;
  std::string folomyOption;
  std::string mixiOption;
  std::string BusinessSpaceOption;
  std::string rssOption;
  std::string NifWebOption;
  std::string ForumInstallDate;
  std::string NifWebInstallDate;
  std::string INCMInstallDate;
  std::string folomyInstallDate;
  std::string mixiInstallDate;
  std::string BusinessSpaceInstallDate;
  std::string rssInstallDate;
  std::string lastUserNameL;
  std::string KidouOption;
  std::string LastJunkaiDate;
  // Patrol selections, mailer layout, proxy, fonts, device.
  std::string CheckedWeb;
  std::string CheckedFile;
  std::string MyMailer;
  std::string ProxySet;
  std::string Font0, Font1, Font2;
  std::string QuarnIndexCheck;
  std::string NotForPalm;
  std::string fileCopyDir;
  std::string jpgOption;
  std::string pdfOption;
  // Board accounts: ID, TAB, scrambled password, TAB.
  std::string defIdPassWord;
  std::string folomyIdPassWord;
  std::string mixiIdPassWord;
  std::string BusinessSpaceIdPassWord;
  // Geometry and dialog memory.
  std::string size_F;
  std::string size_T;
  std::string size_S;
  std::string size_F8;
  std::string form2Box2Index;
};
