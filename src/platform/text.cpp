// The text buffers of TextOut and TextIn, on top of the backend's files.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"

namespace platform {

namespace {

// Writes the whole chunks of the buffer and keeps the rest for the next
// write: every write but the last of a file then covers whole pages from a
// page boundary, which the system copies fastest.
void FlushWholeChunks(TextOut& out) {
  const std::size_t whole = out.used / TextOutChunk * TextOutChunk;
  if (out.error == 0 && whole > 0) out.error = backend::WriteWhole(out.file, out.buffer.get(), whole);
  if (out.error != 0) {
    out.used = 0;
  } else {
    std::memmove(out.buffer.get(), out.buffer.get() + whole, out.used - whole);
    out.used -= whole;
  }
}

}  // namespace

Status CreateTextOut(const std::string& dosName, TextOut& out, TextOutMode mode, Links links) {
  if (!out.buffer) out.buffer = std::make_unique_for_overwrite<char[]>(2 * TextOutChunk);
  out.used = 0;
  out.replacing.reset();
  out.file = File{};
  out.error = 0;
  // A backend may open it and leave an error for the close to report.
  const Status code = backend::OpenTextOut(dosName, out, mode, links);
  if (code != 0) out.error = code;
  return code;
}

void WriteText(TextOut& out, std::string_view text) {
  while (out.error == 0 && !text.empty()) {
    const std::size_t piece = std::min(text.size(), TextOutChunk);
    std::memcpy(TextRoom(out), text.data(), piece);
    TextWritten(out, TextRoom(out) + piece);
    text.remove_prefix(piece);
  }
}

// Flushes the whole chunks of a full buffer; drops the text after an error.
void TextBufferFull(TextOut& out) {
  if (out.error != 0)
    out.used = 0;
  else
    FlushWholeChunks(out);
}

void SendTextOut(TextOut& out) {
  if (!IsOpen(out.file)) return;
  if (out.error == 0 && out.used > 0) out.error = backend::WriteWhole(out.file, out.buffer.get(), out.used);
  out.used = 0;
  if (out.error == 0) backend::StartWriteBack(out.file);
}

void CloseTextOutsTogether(std::span<TextOut* const> outs, std::span<Status> closed) {
  std::vector<TextOut*> open;
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < outs.size(); ++k) {
    TextOut& out = *outs[k];
    if (!IsOpen(out.file) || !out.replacing) {
      closed[k] = CloseTextOut(out);
      continue;
    }
    if (out.error == 0 && out.used > 0) out.error = backend::WriteWhole(out.file, out.buffer.get(), out.used);
    out.used = 0;
    open.push_back(&out);
    at.push_back(k);
  }
  std::vector<Status> finished(open.size());
  backend::FinishTextOutReplacementsTogether(open, finished);
  for (std::size_t j = 0; j < open.size(); ++j) {
    open[j]->error = finished[j];
    closed[at[j]] = finished[j];
  }
}

Status CloseTextOut(TextOut& out) {
  if (!IsOpen(out.file)) {
    out.used = 0;
    return out.error != 0 ? out.error : dos::InvalidHandle;
  }
  if (out.error == 0 && out.used > 0) out.error = backend::WriteWhole(out.file, out.buffer.get(), out.used);
  out.used = 0;
  if (out.replacing) {
    out.error = backend::FinishTextOutReplacement(out);
  } else {
    const Status closeCode = CloseFile(out.file);
    if (out.error == 0) out.error = closeCode;
  }
  return out.error;
}

bool ReadTextLine(TextIn& in, std::string& line, std::size_t maxKeep) {
  line.clear();
  std::size_t seen = 0;  // bytes of this line so far, kept or not
  bool lastWasCr = false;
  for (;;) {
    if (in.bufferPos >= in.buffer.size()) {
      if (in.atEnd) break;
      in.buffer.resize(TextOutChunk);
      std::size_t got = 0;
      const Status code = ReadSome(in.file, in.offset, in.buffer.data(), in.buffer.size(), got);
      in.buffer.resize(got);
      in.bufferPos = 0;
      in.offset += got;
      if (code != 0) {
        in.error = code;
        in.atEnd = true;
        in.buffer.clear();
        return false;
      }
      if (got == 0) {
        in.atEnd = true;
        break;
      }
    }
    const char* start = in.buffer.data() + in.bufferPos;
    const std::size_t available = in.buffer.size() - in.bufferPos;
    const void* lf = std::memchr(start, '\n', available);
    const std::size_t length = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    if (line.size() < maxKeep) line.append(start, std::min(length, maxKeep - line.size()));
    if (length > 0) lastWasCr = start[length - 1] == '\r';
    seen += length;
    in.bufferPos += length;
    if (lf) {
      ++in.bufferPos;
      // The CR belongs to the line end only when it was kept.
      if (lastWasCr && seen <= maxKeep) line.pop_back();
      return true;
    }
  }
  return seen > 0;
}

Status OpenTextIn(const std::string& dosName, TextIn& in, Links links) {
  in.offset = 0;
  in.buffer.clear();
  in.bufferPos = 0;
  in.atEnd = false;
  in.error = OpenGuardedFile(dosName, OpenMode::ReadOnly, links, in.file);
  if (in.error == 0 && backend::IsDevice(in.file)) {
    static_cast<void>(CloseFile(in.file));
    in.error = dos::AccessDenied;
  }
  if (in.error != 0) in.atEnd = true;
  return in.error;
}

void CloseTextIn(TextIn& in) {
  if (IsOpen(in.file)) static_cast<void>(CloseFile(in.file));
  in.buffer.clear();
  in.buffer.shrink_to_fit();
  in.bufferPos = 0;
  in.atEnd = true;
}

}  // namespace platform
