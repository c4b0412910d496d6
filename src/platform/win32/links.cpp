// Symbolic links and junctions on Windows, followed by the rule of
// files.h's Links: a link is followed only when it belongs to the running
// user (or to the owner the user's new files get: the Administrators group
// for an elevated administrator) or to the owner of the directory that
// holds it; anyone else who may write a directory could aim one at any file.
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/internal.h"

namespace platform {

namespace {

// A SID as text ("S-1-5-32-544"); "" when it cannot be told.
std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) return {};
  std::string result = Narrow(text);
  ::LocalFree(text);
  return result;
}

// A SID as a warning names it: "DOMAIN\name (S-...)".
std::string AccountText(PSID sid) {
  wchar_t name[256] = {}, domain[256] = {};
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use{};
  std::string text = SidText(sid);
  if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
    text = (domain[0] != L'\0' ? Narrow(domain) + "\\" : std::string()) + Narrow(name) + " (" + text + ")";
  return text;
}

// The owner of an open file or directory.
struct Owner {
  std::string sid;      // "" when it cannot be told
  std::string account;  // for the warning
};
Owner OwnerOf(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return {};
  Owner result{SidText(owner), AccountText(owner)};
  ::LocalFree(descriptor);
  return result;
}

// The running user and the owner the user's new files get.
void ProcessOwners(std::string& user, std::string& defaultOwner) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  std::vector<unsigned char> room(1024);
  DWORD size = 0;
  if (::GetTokenInformation(token, TokenUser, room.data(), static_cast<DWORD>(room.size()), &size))
    user = SidText(reinterpret_cast<TOKEN_USER*>(room.data())->User.Sid);
  if (::GetTokenInformation(token, TokenOwner, room.data(), static_cast<DWORD>(room.size()), &size))
    defaultOwner = SidText(reinterpret_cast<TOKEN_OWNER*>(room.data())->Owner);
  ::CloseHandle(token);
}

// The entry itself, never what it names.
HANDLE OpenEntry(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A link's kind and where it leads, from its reparse data: a symbolic
// link (absolute or relative) or a junction; tag 0 when it has none.
struct LinkData {
  DWORD tag = 0;
  std::string substitute;
  bool relative = false;
};
LinkData ReadLink(HANDLE entry) {
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  LinkData link;
  if (!::DeviceIoControl(entry, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), static_cast<DWORD>(data.size()),
                         &size, nullptr) ||
      size < 8)
    return link;
  auto word = [&](std::size_t at) {
    std::uint16_t value = 0;
    if (at + 2 <= size) std::memcpy(&value, data.data() + at, 2);
    return value;
  };
  std::memcpy(&link.tag, data.data(), 4);
  // Behind the 8 bytes of tag and length: the substitute name's offset and
  // length, the print name's, a symbolic link's flags, then the names.
  std::size_t names = 8 + 8;
  if (link.tag == IO_REPARSE_TAG_SYMLINK) {
    std::uint32_t flags = 0;
    if (size >= 20) std::memcpy(&flags, data.data() + 16, 4);
    link.relative = (flags & SYMLINK_FLAG_RELATIVE) != 0;
    names += 4;
  } else if (link.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return link;
  }
  const std::size_t offset = names + word(8), length = word(10);
  if (offset + length > size || length % 2 != 0) {
    link.tag = 0;
    return link;
  }
  std::wstring text(length / 2, L'\0');
  std::memcpy(text.data(), data.data() + offset, length);
  link.substitute = Narrow(text);
  return link;
}

}  // namespace

std::string LinkTarget(const std::string& link, const std::string& substitute, bool relative) {
  if (relative) return DirectoryOf(link) + substitute;
  // The system's own name of a Win32 path: the same in the long form.
  if (substitute.starts_with("\\??\\")) return "\\\\?\\" + substitute.substr(4);
  return substitute;
}

bool MayFollowLink(const std::string& linkOwner, const std::string& directoryOwner, const std::string& user,
                   const std::string& defaultOwner) {
  if (linkOwner.empty()) return false;
  return linkOwner == user || linkOwner == defaultOwner || linkOwner == directoryOwner;
}

Status FollowLinks(const std::string& path, Links links, std::string& target) {
  target = path;
  std::string user, defaultOwner;
  for (int hop = 0; hop < 40; ++hop) {
    const DWORD attributes = ::GetFileAttributesW(Wide(target).c_str());
    // Nothing there (or nothing to see): the open that follows says so.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
    const HANDLE entry = OpenEntry(target);
    if (entry == INVALID_HANDLE_VALUE) return DosErrorOf(::GetLastError());
    const LinkData link = ReadLink(entry);
    // A file of a kind of its own (one a cloud service keeps): no link.
    if (link.tag != 0 && !IsReparseTagNameSurrogate(link.tag)) {
      ::CloseHandle(entry);
      return 0;
    }
    if (hop == 0) ProcessOwners(user, defaultOwner);
    const Owner owner = OwnerOf(entry);
    ::CloseHandle(entry);
    std::string directoryOwner;
    const std::string parent = DirectoryOf(target);
    if (const HANDLE directory = OpenEntry(parent.empty() ? "." : parent); directory != INVALID_HANDLE_VALUE) {
      directoryOwner = OwnerOf(directory).sid;
      ::CloseHandle(directory);
    }
    // A link of a kind not known here is not followed. Whether others may
    // write a directory is in its access list, which the program does not
    // judge: the lock and the end marker follow no link at all.
    if (link.substitute.empty() || links == Links::NotShared ||
        !MayFollowLink(owner.sid, directoryOwner, user, defaultOwner)) {
      backend::Notice("Link " + target + " of " + (owner.account.empty() ? "an owner unknown" : owner.account) +
                      " not followed...");
      return dos::AccessDenied;
    }
    target = LinkTarget(target, link.substitute, link.relative);
  }
  return dos::PathNotFound;  // a loop of links
}

bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) &&
         (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.ReparseTag);
}

}  // namespace platform
