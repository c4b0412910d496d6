#include "run/filenames.h"

#include "bulletins/forms.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "host/datafiles.h"
#include "platform/system.h"
#include "run/lock.h"
#include "run/optiontable.h"
#include "scoring/values.h"

namespace run {

namespace {

// A file of the run and who names it: an option, or what the file is.
struct NamedFile {
  std::string owner;
  std::string name;  // as the program spells it
  std::string key;   // what two spellings of one file share
};

bool Rooted(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
}

// The DOS name below the working directory here (unless it names its own
// root), with one separator, no "." or ".." components and in upper case:
// a file the program names twice is spelled alike here (a DOS name is
// found in any case), whether by a relative or by a whole path.
std::string ComparableName(const std::string& here, const std::string& dosName) {
  const std::string name = Rooted(dosName) ? dosName : here + "\\" + dosName;
  std::vector<std::string> parts;
  std::string part;
  const bool rooted = name[0] == '\\' || name[0] == '/';
  for (std::size_t k = 0; k <= name.size(); ++k) {
    const char c = k < name.size() ? name[k] : '\\';
    if (c != '\\' && c != '/') {
      part += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      continue;
    }
    if (part == ".." && !parts.empty() && parts.back() != "..")
      parts.pop_back();
    else if (!part.empty() && part != ".")
      parts.push_back(part);
    part.clear();
  }
  std::string key = rooted ? "\\" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) key += (k == 0 ? "" : "\\") + parts[k];
  return key;
}

// The files of a run, below the working directory here.
struct RunFiles {
  std::string here;
  std::vector<NamedFile> files;
};

void Add(RunFiles& run, const std::string& owner, const std::string& name) {
  run.files.push_back({owner, name, ComparableName(run.here, name)});
}

// The bulletins of one kind in every form the run makes, and its JSON file
// when the run writes them, each owned by the option that names them.
void AddBulletins(RunFiles& files, const RunSettings& settings, bulletins::BulletinKind kind) {
  const std::string option = "/" + BaseNameOptionOf(kind);
  const std::string base = settings.bulletinDir + BaseNameOf(settings, kind);
  for (const bulletins::FormRow& row : bulletins::FormTable)
    if (settings.forms[bulletins::IndexOf(row.form)]) Add(files, option, base + row.extension);
  if (settings.jsonWanted) Add(files, option, base + ".JSON");
}

std::vector<NamedFile> FilesOfRun(const RunSettings& settings) {
  RunFiles files{platform::WorkingDirectory(), {}};
  AddBulletins(files, settings, bulletins::BulletinKind::Ranking);
  if (settings.journalWanted) AddBulletins(files, settings, bulletins::BulletinKind::Journal);
  if (!settings.historyFile.empty()) {
    AddBulletins(files, settings, bulletins::BulletinKind::Movers);
    AddBulletins(files, settings, bulletins::BulletinKind::HallOfFame);
    // SQLite's own files beside the database are the history's too.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) Add(files, "/HISTORY", settings.historyFile + suffix);
  }
  Add(files, "the values file", scoring::ValuesFileName);
  Add(files, "the lock file", LockFileName);
  Add(files, "the end marker", gameend::EndMarkerName);
  for (int k = 0; k <= static_cast<int>(host::HostFile::DailyLog); ++k)
    Add(files, "the game's files (/DP)", settings.dataPath + host::InfoOf(static_cast<host::HostFile>(k)).name);
  return files.files;
}

}  // namespace

std::vector<std::string> NameCollisionStop(const RunSettings& settings) {
  const std::vector<NamedFile> files = FilesOfRun(settings);
  for (std::size_t a = 0; a < files.size(); ++a) {
    for (std::size_t b = a + 1; b < files.size(); ++b) {
      if (files[a].key != files[b].key || files[a].owner == files[b].owner) continue;
      return {console::ProgressText(
                  0, files[a].owner + " and " + files[b].owner + " name the same file, " + files[a].name + "."),
              "  Give each a name of its own."};
    }
  }
  return {};
}

}  // namespace run
