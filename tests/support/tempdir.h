// A fresh directory of a test's own under the system temporary directory,
// removed with everything in it at the end.
#pragma once
#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

struct TempDir {
  std::filesystem::path dir;

  // With makeCurrent the directory is also the current directory until the
  // end, for code that works on names relative to it.
  explicit TempDir(bool makeCurrent = false) {
    dir = MakeUniqueDirectory();
    if (makeCurrent) {
      previous = std::filesystem::current_path();
      std::filesystem::current_path(dir);
    }
  }

  ~TempDir() {
    std::error_code ec;
    if (!previous.empty()) std::filesystem::current_path(previous, ec);
    MakeWritable();
    std::filesystem::remove_all(dir, ec);
  }

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path operator/(const std::filesystem::path& name) const { return dir / name; }

 private:
  std::filesystem::path previous;

  // A unique name even for tests that run side by side: mkdtemp's, or on
  // Windows (which has none) a random name made exclusively.
  static std::filesystem::path MakeUniqueDirectory() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("slv-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("no unique test directory in " + base.string());
#else
    std::string pattern = (base / "slv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
    return pattern;
#endif
  }

  // Tests take permissions away to provoke errors; a directory left without
  // them could not be emptied. Parents come before their contents, so each
  // is opened after it has been given back its permissions.
  void MakeWritable() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code ignored;
      // Not through symbolic links: what they point to is not the test's.
      if (it->symlink_status(ignored).type() == fs::file_type::directory)
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
};

}  // namespace testsupport
