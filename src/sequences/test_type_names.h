#pragma once
// The names of the test types as the choices of the sequence editor and the sequence
// generator offer them. The test-type table tells its listeners the list each time it
// has been loaded: the data rows' names in table order, or the single "---" of an empty
// table.
//
// Window thread only.
#include <string>
#include <vector>

namespace corv {

class TTestTypeNamesListener {
 public:
  virtual ~TTestTypeNamesListener() = default;
  virtual void TestTypeNamesChanged(const std::vector<std::string>& names) = 0;
};

}  // namespace corv
