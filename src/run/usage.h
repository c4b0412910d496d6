// The usage summary and the version, for --help and --version: plain text
// on standard output, with no screen and no file touched.
#pragma once
#include <string>

namespace run {

std::string UsageText();
std::string VersionText();
// Prints the text of --help or --version when an argument asks for one.
bool PrintUsageOrVersion(int argc, const char* const* argv);

}  // namespace run
