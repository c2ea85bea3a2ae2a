// The option strings of the settings file, read into plain structs item by
// item and composed again, by the rules the settings dialog shows and stores
// them with. A dialog maps its controls to these fields; nothing here needs a
// window. Texts are CP932; number items are kept as the text they hold (a
// number that is not a number is stored back unchanged), and UpDownPosition
// gives the position its up-down control shows.
#pragma once
#include <string>
#include <string_view>

// A number item's up-down rule: range and the position shown for a text that
// is not a number.
struct NumberRule {
  int lo, hi, fallback;
};
// The up-down position for a number item: its value when it passes
// IsNumberString (kept within the range), else the fallback.
int UpDownPosition(std::string_view text, const NumberRule& rule);
// A radio group's ItemIndex from its item: the value when it passes
// IsNumberString (kept within -1 .. count-1), else 0.
int GroupIndex(std::string_view text, int count);

// Which radio button of a date filter is checked.
enum class DateFilter { SinceLastInstall = 0, LastHours = 1, All = 2 };

// ---- fileCopyDir (27 items, final TAB) ----
struct FileCopyOptions {
  bool copyPdb = false;          // 1  CheckBox39, folder item 3
  bool copyTxt = false;          // 2  CheckBox40, folder item 4
  std::string pdbDir;            // 3  Edit24
  std::string txtDir;            // 4  Edit25
  bool writeHtml = false;        // 5  CheckBox62, folder item 6
  std::string htmlDir;           // 6  Edit42
  bool writeGifWrap = false;     // 7  CheckBox63, folder item 8
  std::string gifWrapDir;        // 8  Edit46
  bool writeJpegWrap = false;    // 9  CheckBox64, folder item 10
  std::string jpegWrapDir;       // 10 Edit47
  bool zipGifWrap = false;       // 11 CheckBox65
  bool zipJpegWrap = false;      // 12 CheckBox66
  std::string pocketPcDir;       // 13 Edit48 (empty item reads "\My Documents")
  bool pocketPdb = false;        // 14 CheckBox67
  bool pocketTxt = false;        // 15 CheckBox68
  bool pocketHtml = false;       // 16 CheckBox69
  bool ipodTransfer = false;     // 17 CheckBox70, folder item 18
  std::string ipodDir;           // 18 Edit54
  bool writeJpgPages = false;    // 19 CheckBox73, folder item 20
  std::string jpgPagesDir;       // 20 Edit56
  std::string pocketPcJpgDir;    // 21 Edit69 (empty item reads "\My Documents\マイ ピクチャ")
  bool pocketJpg = false;        // 22 CheckBox77
  bool writePdf = false;         // 23 CheckBox88, folder item 24
  std::string pdfDir;            // 24 Edit79
  bool pocketPdf = false;        // 25 CheckBox90
  bool pdfTransfer = false;      // 26 CheckBox89, folder item 27
  std::string pdfTransferDir;    // 27 Edit80

  static FileCopyOptions Read(std::string_view s);
  // A flag with a folder is "1" only when set and its folder is not empty.
  std::string Compose() const;
  bool operator==(const FileCopyOptions&) const = default;
};

// ---- jpgOption (17 items, final TAB) ----
struct JpgOptions {
  std::string pageWidth;         // 1  Edit57
  std::string pageHeight;        // 2  Edit58
  std::string linesPerPage;      // 3  Edit59
  std::string fontName;          // 4  ComboBox11
  bool bold = false;             // 5  CheckBox75
  bool folderPerDocument = false;  // 6 CheckBox74
  int folderNaming = 0;          // 7  RadioGroup14: 0 document name, 1 serial
  std::string folderPrefix;      // 8  Edit64
  std::string folderDigits;      // 9  Edit65
  std::string folderStart;       // 10 Edit66
  int fileNaming = 0;            // 11 RadioGroup13: 0 name + part, 1 serial
  std::string filePrefix;        // 12 Edit61
  std::string fileDigits;        // 13 Edit62
  std::string fileStart;         // 14 Edit67
  std::string partDigits;        // 15 Edit68
  std::string lineSpacing;       // 16 Edit70
  std::string lineEndAdjust;     // 17 Edit71

  static constexpr NumberRule kPageWidth{1, 10000, 100}, kPageHeight{1, 10000, 100},
      kLinesPerPage{5, 100, 15}, kFolderDigits{1, 5, 3}, kFolderStart{1, 32000, 100},
      kFileDigits{1, 5, 3}, kFileStart{1, 32000, 100}, kPartDigits{1, 5, 5},
      kLineSpacing{0, 10, 0}, kLineEndAdjust{-10, 10, 0};

  static JpgOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const JpgOptions&) const = default;
};

// ---- pdfOption (3 items, final TAB) ----
struct PdfOptions {
  std::string pageWidth;   // 1 ComboBox12
  std::string pageHeight;  // 2 ComboBox13
  std::string fontSize;    // 3 ComboBox14

  static PdfOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const PdfOptions&) const = default;
};

// ---- MailOption (13 items, final TAB) ----
struct MailOptions {
  bool keepDate = false;          // 1  CheckBox16
  bool keepFrom = false;          // 2  CheckBox17
  bool keepSubject = false;       // 3  CheckBox18
  DateFilter filter = DateFilter::All;  // 4, 5 RadioButton1 / RadioButton2 / RadioButton9
  bool unreadOnly = false;        // 6  CheckBox19 (disabled; carried)
  std::string hours;              // 7  Edit15
  bool nameFromSubject = false;   // 8  CheckBox23
  bool combineMails = false;      // 9  CheckBox20
  bool quarnMailsApart = false;   // 10 CheckBox22
  bool noDateInName = false;      // 11 CheckBox44
  bool keepMailLog = false;       // 12 CheckBox57
  std::string mailLogDir;         // 13 Edit40

  static constexpr NumberRule kHours{0, 30000, 0};

  static MailOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const MailOptions&) const = default;
};

// ---- MyMailer (9 items, TABs only between items) ----
enum class MailSeparator { None, Opens, Closes };  // RadioButton7 / RadioButton8
struct MyMailerOptions {
  std::string name;            // 1 Edit29 (text-if-set "MyMailer")
  MailSeparator separator = MailSeparator::None;  // 2, 3
  std::string separatorLine;   // 4 Edit30 (text)
  std::string extension;       // 5 Edit31 (text-if-set "mbx")
  std::string dateHeader;      // 6 Edit32 (text-if-set "Date:")
  std::string fromHeader;      // 7 Edit33 (text-if-set "From:")
  std::string subjectHeader;   // 8 Edit34 (text-if-set "Subject:")
  std::string bodySeparator;   // 9 Edit23

  static MyMailerOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const MyMailerOptions&) const = default;
};

// ---- the LogOption family ----
enum class LogSource { Forum, NifWeb, INCM, folomy, mixi, BusinessSpace, rss };
// Number of items the source's string has when composed.
int LogOptionItemCount(LogSource source);

struct LogOptions {
  LogSource source = LogSource::Forum;
  DateFilter filter = DateFilter::All;  // items 1, 2
  std::string hours;                    // item 3
  int order = 0;                        // item 4: 0 newest first, 1 by thread, 2 posting order
  bool skipWhenNothingNew = false;      // item 5 (NifWeb: item 7); not rss
  bool ttyLog = false;                  // NifWeb item 5
  std::string ttyLogDir;                // NifWeb item 6
  bool showTopPost = false;             // folomy/mixi/BusinessSpace item 6 (carried)
  bool login = false;                   // folomy/mixi/BusinessSpace item 7
  std::string waitSeconds;              // folomy/mixi/BusinessSpace item 8
  bool splitPerTopic = false;           // folomy/mixi item 9

  static constexpr NumberRule kHours{0, 30000, 0}, kWaitSeconds{1, 100, 10};
  // Items of the order group: 2 for Forum, NifWeb and INCM, 3 for the
  // community sites, 0 for rss (no group).
  static int OrderChoices(LogSource source);

  static LogOptions Read(LogSource source, std::string_view s);
  std::string Compose() const;
  bool operator==(const LogOptions&) const = default;
};

// ---- KidouOption (4 items, TABs only between items) ----
struct KidouOptions {
  bool patrolAtStartup = false;  // 1 CheckBox41
  bool scheduleOn = false;       // 2 RadioButton20 (off: RadioButton19)
  bool dailyTime = false;        // 2 CheckBox54
  bool titleTimes = false;       // 2 CheckBox55
  std::string hour;              // 3 ComboBox5 (text-if-set "00")
  std::string minute;            // 4 ComboBox6 (text-if-set "00")

  // Item 2 as composed: "0", "1", "2" or "4".
  std::string ScheduleMode() const;
  static KidouOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const KidouOptions&) const = default;
};

// ---- WebMailOption (9 items, final TAB) ----
struct WebMailOptions {
  bool patrolWeb = false;         // 1 CheckBox3
  bool receiveMail = false;       // 2 CheckBox4
  bool hangUp = false;            // 3 CheckBox1
  bool restoreSelection = false;  // 4 CheckBox5
  bool quitAfter = false;         // 5 CheckBox6
  bool patrolFiles = false;       // 6 CheckBox7
  bool unreadOnly = false;        // 7 CheckBox8
  bool onlyUpdatedWeb = false;    // 8 CheckBox9
  bool onlyUpdatedFiles = false;  // 9 CheckBox10

  static WebMailOptions Read(std::string_view s);
  std::string Compose() const;
  bool operator==(const WebMailOptions&) const = default;
};
