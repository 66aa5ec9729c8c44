#pragma once
// A ServicesTest with a configuration window of its own below its temporary folder,
// offered as the members the tests name: folders_, settings_, classes_ and conf_.
// Header only: for the test programs that link the configuration.
#include <memory>

#include "support/configured_window.h"
#include "support/services_fixture.h"

namespace corv::testing {

// A ServicesTest whose settings live in its temporary folder; the test opens the
// window (OpenConf) where its set-up needs it.
class ConfiguredWindowTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    window_.UseFolder(TempPath(""));
  }
  TFormConf& OpenConf() { return window_.Open(services_); }

  ConfiguredWindow window_;
  ProgramFolders& folders_ = window_.Folders;
  TSettings& settings_ = window_.Settings;
  TDistributionClasses& classes_ = window_.Classes;
  std::unique_ptr<TFormConf>& conf_ = window_.Conf;
};

}  // namespace corv::testing
