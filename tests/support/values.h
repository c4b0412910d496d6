// The values file as the program writes it when there is none.
#pragma once
#include <string>

#include "scoring/values.h"

namespace testsupport {

inline std::string DefaultValuesText() {
  std::string text;
  for (const char* line : scoring::DefaultValueLines) text += std::string(line) + "\r\n";
  return text;
}

}  // namespace testsupport
