#pragma once
// A test fixture that installs virtual time and scripted dialogs as the program-wide
// services, and a fresh temporary folder; everything is put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/services.h"
#include "support/fake_dialogs.h"
#include "support/virtual_time.h"

namespace corv::testing {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Path of name inside the temporary folder.
  std::string TempPath(const std::string& name) const { return (dir_ / name).string(); }
  static std::string ReadFile(const std::string& path);
  static void WriteFile(const std::string& path, const std::string& content);

  VirtualTime time_;
  FakeDialogs dialogs_;
  FakeBrowser browser_;
  std::filesystem::path dir_;
};

}  // namespace corv::testing
