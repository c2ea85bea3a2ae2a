// The status line, the debug trace and the error log.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Shows text (CP932) in the main window's status bar and repaints it at once.
void ShowStatus(const std::string& text);
// The text the status bar shows now.
const std::string& StatusText();
// The main window connects its status bar and its log view here.
void SetStatusSink(std::function<void(const std::string&)> sink);
void SetTraceSink(std::function<void(const std::string& line)> sink);

void TestLogStr(const std::string& label, const std::string& value);
void TestLogInt(const std::string& label, std::int32_t value);
void WriteTestLog(const std::string& message);
void WriteErrLog(const std::string& first, const std::string& second, const std::string& third);
