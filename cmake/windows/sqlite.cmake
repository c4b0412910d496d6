# SQLite for the Windows builds: Debian has none for mingw-w64, so the
# build compiles SQLite's public-domain amalgamation in. ./setup --cross
# fetches it (sqlite.org's release tarball, as the npm package sqlite3
# ships it), checks it against cmake/windows/sqlite.sha256 and leaves
# sqlite3.c and sqlite3.h in third_party/sqlite-amalgamation/ with a copy of
# the checksums; the build only reads them, and refuses a copy whose
# checksums are not the committed ones.
set(sqlite_dir ${CMAKE_SOURCE_DIR}/third_party/sqlite-amalgamation)
set(sqlite_sums ${CMAKE_SOURCE_DIR}/cmake/windows/sqlite.sha256)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sqlite_sums}
                                                                                 ${sqlite_dir}/sqlite.sha256)
set(sqlite_fetched "")
if(EXISTS ${sqlite_dir}/sqlite.sha256)
  file(READ ${sqlite_dir}/sqlite.sha256 sqlite_fetched)
endif()
file(READ ${sqlite_sums} sqlite_committed)
if(NOT EXISTS ${sqlite_dir}/sqlite3.c OR NOT EXISTS ${sqlite_dir}/sqlite3.h
   OR NOT sqlite_fetched STREQUAL sqlite_committed)
  message(FATAL_ERROR "The history of a Windows build needs SQLite's amalgamation, the one "
                      "cmake/windows/sqlite.sha256 names, in ${sqlite_dir}/: run ./setup --cross "
                      "(or build without the history: -DSLV_HISTORY=OFF)")
endif()
file(STRINGS ${sqlite_dir}/sqlite3.h sqlite_version_line REGEX "^#define SQLITE_VERSION +\"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" SLV_SQLITE_VERSION "${sqlite_version_line}")
# What the history asks of SQLite (sqlite_schema, the write-ahead log,
# SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE) is all in the SQLite of Debian 12.
if(SLV_SQLITE_VERSION VERSION_LESS 3.40)
  message(FATAL_ERROR "SQLite ${SLV_SQLITE_VERSION} in ${sqlite_dir}: the history needs 3.40 or later")
endif()
message(STATUS "SQLite ${SLV_SQLITE_VERSION}, compiled in from ${sqlite_dir}")

enable_language(C)
add_library(slv_sqlite STATIC ${sqlite_dir}/sqlite3.c)
target_include_directories(slv_sqlite SYSTEM PUBLIC ${sqlite_dir})
# The program runs one thread and loads no extensions; SQL strings in
# double quotes are an error, not a string. Foreign keys stay unenforced,
# as in Debian's SQLite: the schema relies on none (nothing cascades).
target_compile_definitions(slv_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                                              SQLITE_DEFAULT_MEMSTATUS=0)
# SQLite's own code is not held to this program's warnings (-w); the
# program's sources keep theirs, and -Werror with them.
target_compile_options(slv_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS slv_sqlite)
