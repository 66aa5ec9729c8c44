#pragma once
// The product information window: program name, version and date.
//
// Window thread only.
#include "common/form.h"

namespace corv {

inline constexpr const char* kProgramVersion = "3.14";
inline constexpr const char* kProgramDate = "26.01.2006";

class TFormProductInfo final : public Form {
 public:
  TFormProductInfo();
  Label LblProductName;
  Label LblVersion;
  Label LblDescription;
  Button BtnOK;
};

}  // namespace corv
