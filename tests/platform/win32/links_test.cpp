#include <gtest/gtest.h>

#include <string>

#include "platform/win32/internal.h"

using namespace platform;

namespace {

TEST(MayFollowLink, OnlyTheUsersOwnOrTheDirectoryOwnersLinksAreFollowed) {
  const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
  const std::string other = "S-1-5-21-1004336348-1177238915-682003330-1002";
  const std::string administrators = "S-1-5-32-544", system = "S-1-5-18";
  struct Case {
    std::string link, directory, defaultOwner;
    bool follow;
  };
  for (const Case& c : {
           Case{user, other, user, true},                     // the user's own, in another's directory
           Case{other, other, user, true},                    // the directory's owner's
           Case{system, system, user, true},                  // the system's, in its own directory
           Case{administrators, user, administrators, true},  // an elevated administrator's own
           Case{other, user, user, false},                    // another's, in the user's directory
           Case{administrators, other, user, false},          // the administrators' in another's
           Case{other, "", user, false},                      // the directory's owner unknown
           Case{"", "", "", false},                           // the link's owner unknown
       })
    EXPECT_EQ(MayFollowLink(c.link, c.directory, user, c.defaultOwner), c.follow) << c.link << " in " << c.directory;
}

TEST(LinkTarget, AnNtNameInTheLongFormARelativeOneFromTheLinksDirectory) {
  struct Case {
    const char *link, *substitute;
    bool relative;
    const char* target;
  };
  for (const Case& c : {
           Case{R"(C:\BBS\SLX1BULL.ASC)", R"(\??\D:\WWW\SLX1BULL.ASC)", false, R"(\\?\D:\WWW\SLX1BULL.ASC)"},
           Case{R"(C:\BBS\SLX1BULL.ASC)", R"(\??\UNC\server\share\B.ASC)", false, R"(\\?\UNC\server\share\B.ASC)"},
           Case{R"(C:\BBS\SLX1BULL.ASC)", R"(WWW\SLX1BULL.ASC)", true, R"(C:\BBS\WWW\SLX1BULL.ASC)"},
           Case{R"(\\server\share\SLX1BULL.ASC)", R"(..\B.ASC)", true, R"(\\server\share\..\B.ASC)"},
           Case{"SLX1BULL.ASC", "B.ASC", true, "B.ASC"},
           Case{"T:SLX1BULL.ASC", "B.ASC", true, "T:B.ASC"},
       })
    EXPECT_EQ(LinkTarget(c.link, c.substitute, c.relative), c.target) << c.link << " -> " << c.substitute;
}

TEST(DirectoryOf, KeepsTheUncServerAndShareBeforeTheName) {
  struct Case {
    const char *path, *directory;
  };
  for (const Case& c : {
           Case{R"(\\server\share\game\SLX1BULL.ASC)", R"(\\server\share\game\)"},
           Case{R"(\\server\share\SLX1BULL.ASC)", R"(\\server\share\)"},
           Case{R"(\\?\UNC\server\share\SLX1BULL.ASC)", R"(\\?\UNC\server\share\)"},
           Case{R"(T:SLX1BULL.ASC)", "T:"},
           Case{"SLX1BULL.ASC", ""},
       })
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}

}  // namespace
