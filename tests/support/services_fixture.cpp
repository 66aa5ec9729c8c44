/*
 * Gives each test a reset vocabulary and a private folder made by mkdtemp, removed afterwards,
 * plus helpers that read or write a whole file in binary mode.
 */
#include "support/services_fixture.h"

#include <stdlib.h>
#include <fstream>
#include <sstream>

#include "common/vocabulary.h"

namespace corv::testing {

void ServicesTest::SetUp() {
  ResetVocabulary();
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void ServicesTest::TearDown() {
  std::error_code ec;
  // Tests may have removed write rights to provoke failures: give them back first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  }
  std::filesystem::remove_all(dir_, ec);
}

std::string ServicesTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ServicesTest::WriteFile(const std::string& path, const std::string& content) {
  // trunc replaces any earlier content, and binary keeps the bytes exactly as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace corv::testing
