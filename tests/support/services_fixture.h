#pragma once
// A test fixture with virtual time, scripted dialogs and a fake browser, offered as one
// Services (services_) that the test hands to the constructors of what it tests, and a
// fresh temporary folder, removed afterwards.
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
  Services services_{time_, time_, dialogs_, browser_};
  std::filesystem::path dir_;
};

}  // namespace corv::testing
