#pragma once
// Frames recorded on a real wire and checked in as hex text under tests/*/fixtures: one
// or more lines of hex bytes separated by blanks; lines starting with "#" say how the
// frame was recorded.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corv::testing {

// The bytes of a recorded frame (path relative to the source tree); empty when the file
// cannot be read or holds something that is not hex.
inline std::vector<uint8_t> ReadRecordedFrame(const std::string& relativePath) {
#ifdef CORV_SOURCE_DIR
  std::ifstream in(std::string(CORV_SOURCE_DIR) + "/" + relativePath);
#else
  std::ifstream in(relativePath);
#endif
  std::vector<uint8_t> bytes;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {};
      bytes.push_back(static_cast<uint8_t>(std::stoi(word, nullptr, 16)));
    }
  }
  return bytes;
}

}  // namespace corv::testing
