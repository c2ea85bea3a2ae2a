// The status line, the debug trace and the error log.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Shows text (CP932) in the main window's status bar and repaints it at once.
void ShowStatus(const std::string& text);
// The same for a text that the next one soon replaces, such as the page a
// run is fetching: StatusText() is text at once, and the status bar may show
// it up to 100 ms later, or show a text that came after it instead; the last
// of such texts is always shown.
void ShowPassingStatus(const std::string& text);
// The text the status bar shows now.
const std::string& StatusText();
// The main window connects its status bar and its log view here. Passing
// texts go to the status sink when no passing sink is set.
void SetStatusSink(std::function<void(const std::string&)> sink);
void SetPassingStatusSink(std::function<void(const std::string&)> sink);
void SetTraceSink(std::function<void(const std::string& line)> sink);

void TestLogStr(const std::string& label, const std::string& value);
void TestLogInt(const std::string& label, std::int32_t value);
void WriteTestLog(const std::string& message);
void WriteErrLog(const std::string& first, const std::string& second, const std::string& third);
