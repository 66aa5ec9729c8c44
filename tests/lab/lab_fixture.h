#pragma once
// A test fixture with a fresh two-station lab (see lab_net.h) and the program's
// services in virtual time. Skips, saying why, when not run as root.
#include <gtest/gtest.h>

#include <memory>

#include "lab_net.h"
#include "support/services_fixture.h"

namespace corv::lab {

class LabTest : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    std::string error;
    lab_ = TLabNetwork::Create(error);
    ASSERT_TRUE(lab_) << error;
  }
  void TearDown() override {
    lab_.reset();
    ServicesTest::TearDown();
  }

  const TLabStation& A() const { return lab_->A(); }
  const TLabStation& B() const { return lab_->B(); }

  std::unique_ptr<TLabNetwork> lab_;
};

}  // namespace corv::lab
