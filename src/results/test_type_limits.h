#pragma once
// What the results table needs of the test types to judge a finished test: the three
// limit checks by test-type name. The test-type table implements it; tests give a fake.
// A look-up may log (an unknown type, an unreadable limit) and may repair the table, so
// the checks are not const.
//
// Window thread only.
#include <string>

namespace corv {

class TTestTypeLimits {
 public:
  virtual ~TTestTypeLimits() = default;
  // True when measured is within the type's limit: a limit of 0 or less, and a type the
  // table does not hold, never fail; a measured value equal to the limit passes.
  virtual bool CheckAvgDelayLimit(const std::string& testType, double measured) = 0;
  virtual bool CheckAvgJitterLimit(const std::string& testType, double measured) = 0;
  // measured: real plus pseudo loss, in percent.
  virtual bool CheckLossLimit(const std::string& testType, double measured) = 0;
};

}  // namespace corv
