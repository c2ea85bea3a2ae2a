// Logs of the CMN web-patrol tool: line logs ".cmt", byte logs ".cdb" and
// export files ".cdt" become message records in BBSLogList; the new messages
// of each file are installed as one threaded message log (mode 5).
#pragma once
#include <string>
#include <string_view>

// An empty path opens the open dialog (several files); a given path (on-disk;
// the file patrol's title path) is imported alone under title. True when the
// last file handled had new messages.
bool ImportCmnLogs(const std::string& path, const std::string& title);

// Readers: fill App().BBSLogList from one file (on-disk path); false only
// when the file cannot be read. A non-empty title replaces the board title of
// .cdb and .cdt files.
bool ReadCmtLog(const std::string& path);
bool ReadCdbLog(const std::string& path, const std::string& title);
bool ReadCdtExport(const std::string& path, const std::string& title);

// The same readers on the file's bytes.
void ReadCmtText(std::string_view bytes);
void ReadCdbBytes(std::string_view bytes, const std::string& title);
void ReadCdtBytes(std::string_view bytes, const std::string& title);

// The File menu's "CMN(&C)" commands: "ﾛｸﾞ(&L)" and "ｴｸｽﾎﾟｰﾄﾌｧｲﾙ(&E)".
void INCMI1Click();
void N30Click();
