#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

using namespace platform;

namespace {

// Drive letters, UNC names and the long "\\?\" form, typed with either
// slash and with the extra separator a directory option adds to one typed
// with its last slash: the two that begin a UNC name stay, no other run of
// separators leaves an empty component.
TEST(ResolveDosName, KeepsTheUncBeginningAndMakesOtherRunsOfSeparatorsOne) {
  struct Case {
    const char* typed;
    const char* host;
  };
  for (const Case& c : {
           Case{R"(\\server\share\game\SLCFIG.DAT)", R"(\\server\share\game\SLCFIG.DAT)"},
           Case{"//server/share/game/", R"(\\server\share\game\)"},
           Case{R"(/\server\share)", R"(\\server\share)"},
           Case{R"(\\server\share\game\\)", R"(\\server\share\game\)"},
           Case{R"(//server/share/\)", R"(\\server\share\)"},
           Case{R"(\\\server\\share)", R"(\\server\share)"},
           Case{R"(\\?\UNC\server\share\game\\SLX1BULL.ASC)", R"(\\?\UNC\server\share\game\SLX1BULL.ASC)"},
           Case{R"(\\?\C:\game\)", R"(\\?\C:\game\)"},
           Case{R"(T:/\)", R"(T:\)"},
           Case{"C:/SBBS//XTRN/", R"(C:\SBBS\XTRN\)"},
           Case{R"(C:GAME\)", R"(C:GAME\)"},
           Case{R"(\GAME\)", R"(\GAME\)"},
           Case{"GAME", "GAME"},
           Case{"", ""},
       })
    EXPECT_EQ(ResolveDosName(c.typed), c.host) << c.typed;
}

TEST(ResolveDosNameIn, JoinsBelowAUncDirectoryAsBelowAnyOther) {
  struct Case {
    const char* directory;
    const char* name;
    const char* host;
  };
  for (const Case& c : {
           Case{R"(\\server\share\)", R"(GAME\SLCFIG.DAT)", R"(\\server\share\GAME\SLCFIG.DAT)"},
           Case{R"(\\server\share)", "SLCFIG.DAT", R"(\\server\share\SLCFIG.DAT)"},
           Case{R"(\\?\UNC\server\share)", "GAME//SLCFIG.DAT", R"(\\?\UNC\server\share\GAME\SLCFIG.DAT)"},
           Case{"T:", "SLCFIG.DAT", "T:SLCFIG.DAT"},
           Case{R"(\)", "SLCFIG.DAT", R"(\SLCFIG.DAT)"},
           Case{"", "//server/share/x", R"(\\server\share\x)"},
       })
    EXPECT_EQ(ResolveDosNameIn(c.directory, c.name), c.host) << c.directory << " + " << c.name;
  // What a directory option gives, joined with a name below it.
  for (const char* directory : {R"(\\server\share\game\)", "//server/share/game/", R"(\\server\share\game\\)",
                                R"(\\?\UNC\server\share\)", R"(T:/\)"})
    EXPECT_EQ(ResolveDosNameIn(ResolveDosName(directory), "BULL/SLX1BULL.ASC"),
              ResolveDosName(std::string(directory) + "BULL/SLX1BULL.ASC"))
        << directory;
}

}  // namespace
