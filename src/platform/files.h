// Files by DOS name. Every name the program opens or creates passes through
// ResolveDosName: "\" becomes the system's separator, and a component that
// does not exist as spelled is looked up case-insensitively (where two
// spellings of it exist, neither is used). All results are DOS error codes
// (0 = success; 2 not found, 3 path not found, 4 too many open files,
// 5 access denied, 100 short read, 101 short write, 150 read-only file
// system, ...): the backend maps the system's errors onto them, and each
// comes as a Status with the system's own error beside it. Results are
// [[nodiscard]]: a caller that drops one says so with static_cast<void>.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {

struct NativeFile;  // the backend's access to a File

// An open file of the system (a descriptor, a handle): only the backend
// looks inside; the layers above hold it, pass it on and ask IsOpen.
class File {
  friend struct NativeFile;
  std::intptr_t native = -1;  // -1: not open, on every backend

 public:
  [[nodiscard]] friend bool IsOpen(const File& file) { return file.native != -1; }
};
bool IsOpen(const File& file);  // for platform::IsOpen

// What a call that can fail gave: the DOS code (0 = success) and the
// system's own error number behind it (errno; on Windows a GetLastError
// code), 0 where the failure is the program's own finding (a short read, a
// link refused). The two travel together from the call that failed to the
// report of it: nothing is kept aside to be read later. A DOS code alone
// converts to one; true means failed.
struct [[nodiscard]] Status {
  int code = 0;
  int systemError = 0;
  constexpr Status() = default;
  constexpr Status(int dosCode, int system = 0) : code(dosCode), systemError(system) {}  // NOLINT: a DOS code is one
  constexpr explicit operator bool() const { return code != 0; }
  friend constexpr bool operator==(const Status& status, int dosCode) { return status.code == dosCode; }
};
// The system's own text of the failure, for a report beside the DOS code's
// ("" when the system gave none).
[[nodiscard]] std::string ReasonOf(const Status& status);
// The system's own text of an error number of its own (errno; on Windows
// a GetLastError code), for a library that calls the system itself and
// gives its number (SQLite's sqlite3_system_errno).
[[nodiscard]] std::string SystemErrorTextOf(int systemError);
// The failure was a want of permission (a mode, a read-only file system),
// not a device, a directory or a full disk.
[[nodiscard]] bool WasPermission(const Status& status);

// The host path for a DOS name. Existing components are found in any case;
// a missing last component keeps the program's spelling.
[[nodiscard]] std::string ResolveDosName(const std::string& dosName);
// The same for a relative DOS name below hostDirectory, a host path that
// ResolveDosName gave (or "" for the working directory): only the name's
// own components are looked up, so a directory of many files is resolved
// once. ResolveDosNameIn(ResolveDosName(d), n) is ResolveDosName(d + n).
[[nodiscard]] std::string ResolveDosNameIn(const std::string& hostDirectory, const std::string& dosName);

// Warns of every component of a DOS name that exists as spelled and also
// in another case (a directory someone else made beside the real one): the
// name as spelled is used. A component that exists only in other cases,
// in two of them, is warned of when it is looked up, and none is used.
void ReportCaseTwins(const std::string& dosName);

enum class OpenMode {
  ReadWrite,        // existing file, read and write
  ReadOnly,         // existing file, read only (text input)
  CreateTruncate,   // create or empty, read and write
  CreateExclusive,  // create only if it does not exist (the lock file);
                    // an existing name gives dos::FileExists
};

// Which symbolic links a name may stand for. Anyone who may write a
// directory may place a link in it, aimed at any file of the system, so the
// program's own files follow the kernel's rule for shared directories
// everywhere: a link is followed only when it belongs to the running user or
// to the owner of the directory that holds it. A link refused gives 5 (access
// denied) and a warning (see SetNoticeHook) that names it and its owner.
// Every call that opens a file follows the rule; there is no way to ask it
// not to. The rule is judged on the link itself as it was opened, not looked
// up again by name, so a link swapped in meanwhile is judged by its own
// owner.
enum class Links {
  Trusted,    // by the rule: what every call gets without asking
  NotShared,  // by the rule, and none in a directory that others may write
};

// The warnings of the file calls (a link not followed, a bulletin written
// in place, a name found in two spellings): the run shows them with its
// own. Without a hook they go to standard error.
using NoticeHook = void (*)(const std::string& text);
void SetNoticeHook(NoticeHook hook);

// A directory in place of the file gives 5 (access denied), as on DOS; a
// missing directory on the way gives 3 (path not found), a missing file 2.
// No open waits (a pipe, a terminal, a modem line).
// A file that a create mode makes anew belongs to the directory's owner and
// group when the process runs as root (so a root run leaves no file in the
// board's directories that the board's user cannot write); so do the new
// files of ReplaceFileContents, CreateWithContents and ReplaceWhole.
[[nodiscard]] Status OpenFile(const std::string& dosName, OpenMode mode, File& file, Links links = Links::Trusted);
// OpenFile with the links named first.
[[nodiscard]] Status OpenGuardedFile(const std::string& dosName, OpenMode mode, Links links, File& file);
// OpenFile of a host path ResolveDosName or ResolveDosNameIn gave.
[[nodiscard]] Status OpenHostFile(const std::string& hostPath, OpenMode mode, File& file, Links links = Links::Trusted);
[[nodiscard]] Status CloseFile(File& file);
[[nodiscard]] Status FileSize(const File& file, std::uint64_t& size);
// Reads exactly count bytes at offset; fewer available gives 100.
[[nodiscard]] Status ReadAt(const File& file, std::uint64_t offset, void* buffer, std::size_t count);
// Reads up to count bytes at offset; got is how many arrived (0 at the end).
[[nodiscard]] Status ReadSome(const File& file, std::uint64_t offset, void* buffer, std::size_t count,
                              std::size_t& got);
// Writes all count bytes at offset; a short write gives 101 (disk full).
[[nodiscard]] Status WriteAt(const File& file, std::uint64_t offset, const void* buffer, std::size_t count);
// Appends at the end the file has at this moment (O_APPEND semantics:
// one write call, so concurrent appenders never interleave within a record).
// A record stored only in part (a full disk) is cut off again unless another
// writer has appended behind it.
[[nodiscard]] Status AppendRecord(const File& file, const void* buffer, std::size_t count);

// The name to hand a library that opens a file and the files beside it by
// name itself (SQLite: a database and its NAME-wal, NAME-shm and
// NAME-journal), once this door has judged them by its rules: hostPath's
// links followed by the rule of links, the directories on the way given as
// the names they stand for (so a library told to follow no link meets
// none), the file and each companion (its name and a suffix) that exists a
// regular file and no link. A missing file is created empty here, so that a
// root run's belongs to the directory's owner and group (a library that
// gives its companions the owner of the file gives them that owner too).
// A failure gives its code and why, a text for the report: a link refused,
// a device or a pipe, or the system's reason.
[[nodiscard]] Status JudgeLibraryFile(const std::string& hostPath, std::span<const std::string_view> companionSuffixes,
                                      std::string& judged, std::string& why, Links links = Links::Trusted);

[[nodiscard]] Status DeleteFile(const std::string& dosName);
// True when the name is an existing entry that is not a directory.
[[nodiscard]] bool IsExistingFile(const std::string& dosName);
// How many seconds ago the file was last changed (negative when its time
// lies ahead of the clock).
[[nodiscard]] Status FileAgeSeconds(const std::string& dosName, std::int64_t& seconds);

// Replaces the whole file: the new contents go to a temporary file beside
// it, are flushed to the disk, and are renamed into place keeping the old
// permission bits (and owner and group where the process may set them), and
// the directory is flushed, so the file is never seen truncated or
// half-written, not even after a power cut. A symbolic link is followed as
// links allows (the file it names is replaced, the link stays); a name that
// is not a regular file (a directory, a device) gives 5.
[[nodiscard]] Status ReplaceFileContents(const std::string& dosName, const void* buffer, std::size_t count,
                                         Links links = Links::Trusted);

// Creates the name only if it does not exist, already holding its contents
// (written beside it and moved into place by a call that never replaces),
// so that no one sees it empty; an existing name gives dos::FileExists. A
// full disk leaves it empty.
[[nodiscard]] Status CreateWithContents(const std::string& dosName, const void* buffer, std::size_t count);
// The same, and the new file stays open in held with an advisory lock on
// it (where the file system has them), taken before the name appeared, so
// no one finds the name without the lock; on Windows, which cannot give a
// name to an open file, just after: a run that finds the name in between
// finds its contents, and should it take the lock first, the name is taken
// (dos::FileExists).
[[nodiscard]] Status CreateHeldWithContents(const std::string& dosName, const void* buffer, std::size_t count,
                                            File& held);

// Removes the name of a file that CreateHeldWithContents gave (or that was
// opened and locked) and closes it, so that no other run can take the name
// over between the two: where the system lets a name go while it is open,
// the name first; elsewhere it is marked to go when it is closed. The
// result is the first failure.
[[nodiscard]] Status DeleteHeldFile(const std::string& dosName, File& held);

// The directories that replacements were renamed in, flushed to the disk:
// after a group of replacements (a run's bulletins), once for all of them.
void FlushRenamedDirectories();

// An advisory lock on the whole file, not waiting: locked is false when
// another open file holds it (also in another process or on another host).
[[nodiscard]] Status TryLockFile(const File& file, bool& locked);
// The name still names the open file (same device and inode).
[[nodiscard]] bool NamesFile(const std::string& dosName, const File& file);
[[nodiscard]] Status SetFileSize(const File& file, std::uint64_t size);

// Buffered text output with a sticky error: the first failure is kept and
// later writes are dropped; CloseTextOut returns it. The fields are the
// writer's own: callers use the calls below. The text goes to the file in
// writes of whole 64 KiB chunks (the rest waits for more), the last at
// CloseTextOut.
//
// ReplaceWhole writes a regular file (or, through a symbolic link the rule
// of links allows, the file it names) under a temporary name beside it that
// no one can guess, ".NAME.<host>.<pid>.<random>.tmp", flushes it and
// renames it over the old file when it is closed without error, keeping the
// old file's permission bits, owner and group: a reader sees the old
// contents or the new, never a part, and a failed write leaves the old
// contents. A leftover temporary file of a killed run is removed first. An
// existing file that may not be written gives its error; one in a directory
// that may not be written is written in place, with a warning.
//
// In both modes a name that is not a regular file is written as it is,
// never waiting on it: a pipe nobody reads, a socket, or a pipe or device
// that takes nothing for 5 seconds cannot be written (CloseTextOut says
// so); a block device gives 5.
enum class TextOutMode { InPlace, ReplaceWhole };
// The text a TextOut gathers before it writes: whole chunks of it.
constexpr std::size_t TextOutChunk = 64 * 1024;
// While a TextOut replaces a file whole: the backend's record of the
// temporary file, the target and what the new file keeps of the old one.
struct Replacement;
struct DropReplacement {
  void operator()(Replacement* replacement) const;
};
struct TextOut {
  File file;
  std::unique_ptr<char[]> buffer;  // 2 * TextOutChunk bytes, used ones first
  std::size_t used = 0;            // fewer than TextOutChunk between calls
  std::string built;               // what WriteBuilt's build appends to
  Status error;
  std::unique_ptr<Replacement, DropReplacement> replacing;
};
[[nodiscard]] Status CreateTextOut(const std::string& dosName, TextOut& out, TextOutMode mode = TextOutMode::InPlace,
                                   Links links = Links::Trusted);
void WriteText(TextOut& out, std::string_view text);
// For a writer of many short pieces: build(std::string&) appends its text
// to an empty string, which then goes to the file as if given to WriteText.
template <typename Build>
void WriteBuilt(TextOut& out, Build build) {
  if (out.error != 0) return;
  out.built.clear();
  build(out.built);
  WriteText(out, out.built);
}
// For a writer that puts its text straight into the buffer: the end of the
// text so far, with room for TextOutChunk bytes behind it. The writer
// writes there and hands the end of what it wrote to TextWritten, which
// flushes a full buffer and drops the text after an error.
inline char* TextRoom(TextOut& out) { return out.buffer.get() + out.used; }
void TextBufferFull(TextOut& out);
inline void TextWritten(TextOut& out, const char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer.get());
  if (out.used >= TextOutChunk || out.error != 0) TextBufferFull(out);
}
// Writes the text gathered so far and lets the system start putting it on
// the disk without waiting for it: a writer that closes other files first
// sends this one ahead, so that its data goes out with theirs and its
// CloseTextOut, later, waits less. Nothing more may be written to it.
void SendTextOut(TextOut& out);
// Flushes (and renames into place); returns the first error of the file.
[[nodiscard]] Status CloseTextOut(TextOut& out);
// CloseTextOut of each, closed[k] for outs[k], with the flushes and renames
// of the replacements waited for side by side: a busy disk serves them
// together rather than one after another. Each file is still renamed only
// after its own flush, so each is, after a power cut, the old one or the
// new one, whole.
void CloseTextOutsTogether(std::span<TextOut* const> outs, std::span<Status> closed);
// Removes the temporary files of the replacements not closed yet: the
// program ends without them, and their old files stay as they were.
// ProcessExit calls it too.
void RemoveUnfinishedReplacements();

// Line-by-line text input. A device (which may never end) gives 5. A line ends at LF (a CR before it is removed);
// the last line needs no line end. Only the first maxKeep characters of a
// line are kept, the rest is skipped.
struct TextIn {
  File file;
  std::uint64_t offset = 0;
  std::string buffer;
  std::size_t bufferPos = 0;
  bool atEnd = false;
  Status error;
};
[[nodiscard]] Status OpenTextIn(const std::string& dosName, TextIn& in, Links links = Links::Trusted);
[[nodiscard]] bool ReadTextLine(TextIn& in, std::string& line, std::size_t maxKeep);
void CloseTextIn(TextIn& in);

}  // namespace platform
