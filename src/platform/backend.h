// What each backend (posix/, and any other beside it) gives the platform's
// portable sources (the screen model, the text buffers). Not for the layers
// above platform/: they see the interface headers only.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/files.h"

namespace platform::backend {

enum class Stream { Output, Error };
// Writes all of text to standard output or error; once the stream's
// reader has gone (a pipe into a program that stopped reading), nothing
// more: the run goes on without it.
void WriteStream(Stream stream, std::string_view text);
// Standard output is a terminal that can show the 80 x 25 screen whole and
// knows cursor codes; larger when it has more cells than that (what it
// showed before would stay beside and below the screen).
bool TerminalShowsScreen(bool& larger);
// Writes all count bytes to the open file, which may be a pipe or a device:
// one that takes nothing for 5 seconds gives dos::DriveNotReady.
[[nodiscard]] int WriteWhole(const File& file, const char* data, std::size_t count);
// Asks the system to start writing the file's data to the disk and returns
// at once; only a hint (where the system has no such call, nothing): the
// flush of FinishTextOut still waits for the data.
void StartWriteBack(const File& file);
// FinishTextOut of each, codes[k] its result, waiting for the replacements'
// flushes side by side where the system lets it.
void FinishTextOutsTogether(std::span<TextOut* const> outs, std::span<int> codes);
// Closes a TextOut whose text is all written and, when it replaces a file
// whole, puts the new file in place; given and returns the first error.
[[nodiscard]] int FinishTextOut(TextOut& out);

}  // namespace platform::backend
