// What each backend (posix/, win32/) gives the platform's
// portable sources (the screen model, the text buffers). Not for the layers
// above platform/: they see the interface headers only.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform::backend {

// A notice about a file for the sysop (a name in two spellings, a file
// written in place): to the hook SetNoticeHook gave, else standard error.
void Notice(const std::string& text);

enum class Stream { Output, Error };
// Writes all of text to standard output or error; once the stream's
// reader has gone (a pipe into a program that stopped reading), nothing
// more: the run goes on without it.
void WriteStream(Stream stream, std::string_view text);
// The line end of the transcript's lines: that of the system's own text
// files, so that a transcript kept in a file reads as one there (a lone LF
// is no line end to Windows' own tools).
extern const char* const TranscriptLineEnd;
// Standard output is a terminal that can show the 80 x 25 screen whole and
// knows cursor codes; larger when it has more cells than that (what it
// showed before would stay beside and below the screen).
bool TerminalShowsScreen(bool& larger);
// Writes all count bytes to the open file, which may be a pipe or a device:
// one that takes nothing for 5 seconds gives dos::DriveNotReady.
[[nodiscard]] Status WriteWhole(const File& file, const char* data, std::size_t count);
// Opens the file of a TextOut that CreateTextOut has emptied: in place, or
// a new file beside it that replaces it whole when it is finished.
[[nodiscard]] Status OpenTextOut(const std::string& dosName, TextOut& out, TextOutMode mode, Links links);
// Closes a TextOut that replaces a file whole and whose text is all
// written, and puts the new file in place (or, after out.error, drops it);
// returns the first error.
[[nodiscard]] Status FinishTextOutReplacement(TextOut& out);
// The open file is a device (a terminal, a serial line, /dev/zero), which
// may never end: reading it line by line could hang.
[[nodiscard]] bool IsDevice(const File& file);
// Asks the system to start writing the file's data to the disk and returns
// at once; only a hint (where the system has no such call, nothing): the
// flush of FinishTextOutReplacement still waits for the data.
void StartWriteBack(const File& file);
// FinishTextOutReplacement of each (TextOuts that replace a file whole,
// their text all written), closed[k] its result, waiting for the flushes side by side where the system lets it.
void FinishTextOutReplacementsTogether(std::span<TextOut* const> outs, std::span<Status> closed);

// The halves of JudgeLibraryFile that differ by system. The file a host
// path stands for once its links are followed by the rule (why: a text for
// the report when that fails).
[[nodiscard]] Status LibraryTarget(const std::string& hostPath, Links links, std::string& path, std::string& why);
// A name a library will open, as it is: absent, or a file that is no link,
// device, pipe or directory; why says what else it is, of the name told
// (its own: "it").
[[nodiscard]] Status JudgeLibraryName(const std::string& path, const std::string& told, std::string& why);
// Creates the file anew, empty and closed, without following a link put in
// its place; an existing name gives dos::FileExists.
[[nodiscard]] Status CreateLibraryFile(const std::string& path);

}  // namespace platform::backend
