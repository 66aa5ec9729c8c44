#include "sequences/csv_field.h"

#include "common/text.h"

namespace corv {

std::string ReadCsvField(std::string& rest, char separator) {
  std::string field;
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string::npos) {
      // An unclosed quote: the field and everything after it are lost, so the line
      // cannot pass as a good one.
      rest.clear();
      return {};
    }
    field = rest.substr(1, close - 1);
    rest = close + 2 < rest.size() ? rest.substr(close + 2) : std::string();
  } else {
    const std::size_t sep = rest.find(separator);
    if (sep == std::string::npos) {
      field = RemoveChar(rest, '"');
      rest.clear();
    } else {
      field = RemoveChar(std::string_view(rest).substr(0, sep), '"');
      rest.erase(0, sep + 1);
    }
  }
  rest = Utf8Left(rest, MaxCsvRestLength);
  return Utf8Left(field, MaxCsvFieldLength);
}

}  // namespace corv
