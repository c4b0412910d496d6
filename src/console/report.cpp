#include "console/report.h"

#include <cstdint>

#include "console/ansi.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace console {

namespace {

void WriteDirect(const std::string& text) {
  for (char ch : text) platform::PutChar(static_cast<std::uint8_t>(ch));
}

// The system's own words for the failure, beside the DOS code's; else the
// program's own (fallback), if any.
std::string SystemErrorNote(const platform::Status& failure, const std::string& fallback = {}) {
  const std::string system = platform::ReasonOf(failure);
  const std::string& text = system.empty() ? fallback : system;
  return text.empty() ? text : " (" + text + ")";
}

}  // namespace

std::string ProgressText(int depth, const std::string& text) {
  return std::string(static_cast<std::size_t>(2 * depth), ' ') + Chevron + " " + text;
}

void ProgressLine(int depth, const std::string& text) {
  StatusLine((depth == 0 ? AnsiWhite() : AnsiGreen()) + ProgressText(depth, text));
}

// The error lines go to standard error when the screen is a transcript.
void ErrorLine(const std::string& text) {
  platform::ScreenErrorLines(true);
  StatusLine(AnsiLightRed() + text);
  platform::ScreenErrorLines(false);
}

void ProgressErrorLine(const std::string& text) {
  platform::ScreenErrorLines(true);
  ProgressLine(0, text);
  platform::ScreenErrorLines(false);
}

// Warnings go where the errors go: a sysop who reads only the error
// stream of a timed event sees what was ignored too.
void WarningLine(const std::string& text) {
  platform::ScreenErrorLines(true);
  StatusLine(AnsiYellow() + ProgressText(0, text));
  platform::ScreenErrorLines(false);
}

std::string IoErrorText(int code) {
  switch (code) {
    case 1: return "Invalid function number.";
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 4: return "Too many open files.";
    case 5: return "File access denied.";
    case 6: return "Invalid file handle.";
    case 12: return "Invalid file access code.";
    case 15: return "Invalid drive number.";
    case 16: return "Cannot remove current directory.";
    case 17: return "Cannot rename across drives.";
    case 18: return "No more files.";
    case 100: return "Disk read error.";
    case 101: return "Disk write error.";
    case 102: return "File not assigned.";
    case 103: return "File not open.";
    case 104: return "File not open for input.";
    case 105: return "File not open for output.";
    case 106: return "Invalid numeric format.";
    case 150: return "Disk is write-protected.";
    case 151: return "Bad drive request struct length.";
    case 152: return "Drive not ready.";
    case 154: return "CRC error in data.";
    case 156: return "Disk seek error.";
    case 157: return "Unknown media type.";
    case 158: return "Sector Not Found.";
    case 159: return "Printer out of paper.";
    case 160: return "Device write fault.";
    case 161: return "Device read fault.";
    case 162: return "Hardware failure.";
    case 200: return "Division by zero.";
    case 201: return "Range check error.";
    case 202: return "Stack overflow error.";
    case 203: return "Heap overflow error.";
    case 204: return "Invalid pointer operation.";
    case 205: return "Floating point overflow.";
    case 206: return "Floating point underflow.";
    case 207: return "Invalid floating point operation.";
    case 208: return "Overlay manager not installed.";
    case 209: return "Overlay file read error.";
    case 210: return "Object not initialized.";
    case 211: return "Call to abstract method.";
    case 212: return "Stream registration error.";
    case 213: return "Collection index out of range.";
    case 214: return "Collection overflow error.";
    case 215: return "Arithmetic overflow error.";
    case 216: return "General Protection fault.";
    default: return "Unknown.";
  }
}

void IoFailureReport(const platform::Status& failure, const std::string& operation, const std::string& reason) {
  const int code = failure.code;
  constexpr int LightGreen = 10, Green = 2;
  platform::ScreenErrorLines(true);
  platform::TextColor(LightGreen);
  WriteDirect("**ERROR** ");
  platform::TextColor(Green);
  WriteDirect("[");
  platform::TextColor(LightGreen);
  WriteDirect(std::to_string(code));
  platform::TextColor(Green);
  WriteDirect("] - ");
  platform::TextColor(LightGreen);
  WriteDirect(IoErrorText(code) + SystemErrorNote(failure, reason) + "\r\n");
  platform::TextColor(Green);
  WriteDirect("This error occurred: " + operation + "\r\n");
  platform::ScreenErrorLines(false);
}

void RuntimeErrorReport(const platform::Status& failure, const std::string& fileName) {
  DirectErrorLine("Runtime error " + std::to_string(failure.code) + ": " + IoErrorText(failure.code) + " " + fileName +
                  SystemErrorNote(failure));
}

std::string FailedFileLine(const std::string& dosName, const std::string& reason) {
  return "  " + platform::ResolveDosName(dosName) + (reason.empty() ? std::string() : ": " + reason);
}

void DirectErrorLine(const std::string& text) {
  platform::ScreenErrorLines(true);
  WriteDirect(text + "\r\n");
  platform::ScreenErrorLines(false);
}

}  // namespace console
