// One field at a time off a line of the program's comma-separated tables: quoted and
// plain fields, the quote characters a plain field loses, an unclosed quote, and the
// cuts of a field and of the rest of the line.
#include "sequences/csv_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corv::testing {
namespace {

struct FieldCase {
  const char* Line;
  std::vector<std::string> Fields;  // read one after the other
  std::string Rest;                 // what is left after them
};

class ReadCsvFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadCsvFieldCases, ReadsTheFieldsInTurn) {
  const FieldCase& c = GetParam();
  std::string rest = c.Line;
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < c.Fields.size(); ++i) fields.push_back(ReadCsvField(rest));
  EXPECT_EQ(fields, c.Fields) << c.Line;
  EXPECT_EQ(rest, c.Rest) << c.Line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadCsvFieldCases,
    ::testing::Values(FieldCase{"a,b,c", {"a", "b", "c"}, ""}, FieldCase{"a,,c", {"a", "", "c"}, ""},
                      // Past the end every field is empty.
                      FieldCase{"a", {"a", "", ""}, ""},
                      // A quoted field keeps its separators; reading goes on after quote and separator.
                      FieldCase{"\"2,5\",x", {"2,5", "x"}, ""},
                      FieldCase{"x,\"Büro, 2. Stock\",300", {"x", "Büro, 2. Stock", "300"}, ""},
                      // A quoted last field: nothing follows its quote.
                      FieldCase{"\"1,25\"", {"1,25", ""}, ""},
                      // The character after the closing quote is skipped whatever it is.
                      FieldCase{"\"ab\"Xcd,e", {"ab", "cd", "e"}, ""},
                      // Quotes inside a plain field are dropped.
                      FieldCase{"Quoted \"name\",64", {"Quoted name", "64"}, ""}, FieldCase{"2\",5", {"2", "5"}, ""},
                      // An unclosed quote gives an empty field and leaves nothing of the line.
                      FieldCase{"\"2,5,6,7", {""}, ""}, FieldCase{"a,\"open", {"a", ""}, ""},
                      // Fields only as far as asked: the rest stays.
                      FieldCase{"a,b,c", {"a"}, "b,c"}));

TEST(ReadCsvField, AFieldIsCutToFiftyCharactersNotBytes) {
  // 60 characters, the umlauts two bytes each.
  std::string name;
  for (int i = 0; i < 20; ++i) name += "äbc";
  std::string rest = name + ",next";
  const std::string field = ReadCsvField(rest);
  std::string expected;
  for (int i = 0; i < 16; ++i) expected += "äbc";
  expected += "äb";
  EXPECT_EQ(field, expected);
  EXPECT_EQ(rest, "next");
  // A quoted field too.
  rest = "\"" + name + "\",next";
  EXPECT_EQ(ReadCsvField(rest), expected);
  EXPECT_EQ(rest, "next");
}

TEST(ReadCsvField, TheRestOfTheLineIsCutTo255CharactersAfterEachField) {
  const std::string tail(300, 'x');
  std::string rest = "a," + tail;
  EXPECT_EQ(ReadCsvField(rest), "a");
  EXPECT_EQ(rest, std::string(255, 'x'));
  // So a field beyond the cut is lost: the 256th character after the first field.
  rest = "a," + std::string(254, 'y') + ",zz";
  ReadCsvField(rest);
  EXPECT_EQ(ReadCsvField(rest), std::string(50, 'y'));
  EXPECT_EQ(rest, "");
}

TEST(ReadCsvField, AnotherSeparator) {
  std::string rest = "Client 1|\"a|b\"|MAC";
  EXPECT_EQ(ReadCsvField(rest, '|'), "Client 1");
  EXPECT_EQ(ReadCsvField(rest, '|'), "a|b");
  EXPECT_EQ(ReadCsvField(rest, '|'), "MAC");
}

}  // namespace
}  // namespace corv::testing
