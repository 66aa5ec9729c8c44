// The outbox of the PostgreSQL export, without a server: records kept in order across
// openings and processes, removed only up to what was confirmed, values made safe for
// the server, a file that is not an outbox left alone; and the connection string's
// password split off in both of libpq's forms.
#include "config/pg_outbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/pg_sender.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

TTestRecord RecordWithId(const std::string& id, const std::string& client = "10.0.0.5") {
  TTestRecord r;
  for (int i = 0; i < TTestRecord::kValues; ++i) r.Values[i] = kTestRecordColumns[i].Integer ? std::to_string(i) : "t";
  r.Values[0] = id;
  r.Values[3] = client;
  return r;
}

class PgOutboxTest : public ServicesTest {};

TEST_F(PgOutboxTest, RecordsStayInOrderUntilConfirmedAndSurviveReopening) {
  const std::string path = TempPath(TPgOutbox::kFileName);
  std::string error;
  {
    TPgOutbox outbox(path);
    ASSERT_TRUE(outbox.Add("station A", RecordWithId("id1"), error)) << error;
    ASSERT_TRUE(outbox.Add({{"station A", RecordWithId("id2")}, {"station B", RecordWithId("id3")}}, error)) << error;
  }
  // A second opening (as the sender's thread, or another process, has it) sees them all.
  TPgOutbox reader(path);
  std::vector<TOutboxRecord> batch;
  ASSERT_TRUE(reader.Peek(2, batch, error)) << error;
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].Record.Values[0], "id1");
  EXPECT_EQ(batch[1].Record.Values[0], "id2");
  EXPECT_EQ(batch[0].Station, "station A");
  EXPECT_EQ(batch[0].Record.Values, RecordWithId("id1").Values);
  EXPECT_LT(batch[0].Seq, batch[1].Seq);

  // Removing what was confirmed leaves what came later, also a record added meanwhile.
  TPgOutbox writer(path);
  ASSERT_TRUE(writer.Add("station C", RecordWithId("id4"), error)) << error;
  ASSERT_TRUE(reader.RemoveThrough(batch.back().Seq, error)) << error;
  EXPECT_EQ(reader.Count(error), 2);
  ASSERT_TRUE(reader.Peek(10, batch, error)) << error;
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].Record.Values[0], "id3");
  EXPECT_EQ(batch[0].Station, "station B");
  EXPECT_EQ(batch[1].Record.Values[0], "id4");
}

TEST_F(PgOutboxTest, ValuesAreMadeSafeForTheServer) {
  const struct {
    std::string Value;
    bool Integer;
    std::string Kept;
  } cases[] = {
      {"'); DROP TABLE corv_test_records; --", false, "'); DROP TABLE corv_test_records; --"},
      {"B\xc3\xbcro \xe2\x82\xac", false, "B\xc3\xbcro \xe2\x82\xac"},  // valid UTF-8 stays
      {"B\xfcro", false, "B\xc3\xbcro"},                                // a Latin-1 byte is read as Latin-1
      {"\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},              // a surrogate is no UTF-8
      {std::string("a\0b", 3), false,
       "a\xef\xbf\xbd"
       "b"},
      {"", false, ""},
      {"123", true, "123"},
      {"-7", true, "-7"},
      {"", true, ""},
      {"12a", true, ""},
      {"-", true, ""},
      {"1234567890123456789", true, ""},  // beyond what the server's bigint is sure to take
      {" 5", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(SafeRecordValue(c.Value, c.Integer), c.Kept);
  }
  // And so they are kept.
  TPgOutbox outbox(TempPath("o.db"));
  TTestRecord r = RecordWithId("id1", "B\xfcro");
  r.Values[4] = "not a number";
  std::string error;
  ASSERT_TRUE(outbox.Add("st\xe4tion", r, error)) << error;
  std::vector<TOutboxRecord> batch;
  ASSERT_TRUE(outbox.Peek(1, batch, error)) << error;
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].Station, "st\xc3\xa4tion");
  EXPECT_EQ(batch[0].Record.Values[3], "B\xc3\xbcro");
  EXPECT_EQ(batch[0].Record.Values[4], "");
}

TEST_F(PgOutboxTest, AFileThatIsNoOutboxIsReportedAndLeftAsItIs) {
  const std::string garbage = TempPath("garbage.db");
  const std::string bytes = std::string("SQLite format 3") + std::string(200, '\x7f') + "damaged";
  WriteFile(garbage, bytes);
  TPgOutbox outbox(garbage);
  std::string error;
  EXPECT_FALSE(outbox.Add("s", RecordWithId("id1"), error));
  EXPECT_NE(error.find(garbage), std::string::npos) << error;
  EXPECT_FALSE(outbox.Count(error).has_value());
  EXPECT_EQ(ReadFile(garbage), bytes);

  // Another program's database with a table "outbox" of its own shape is not written to.
  const std::string foreign = TempPath("foreign.db");
  {
    TPgOutbox probe(foreign);
    ASSERT_TRUE(probe.Open(error)) << error;
  }
  ASSERT_EQ(::system(("sqlite3 '" + foreign + "' 'DROP TABLE outbox; CREATE TABLE outbox(x TEXT);'").c_str()), 0);
  TPgOutbox other(foreign);
  error.clear();
  EXPECT_FALSE(other.Add("s", RecordWithId("id1"), error));
  EXPECT_NE(error.find("not an outbox"), std::string::npos) << error;
}

TEST(PgConnectionStringTest, ThePasswordIsSplitOffInBothForms) {
  const struct {
    std::string Text;
    bool Found;
    std::string Password;
    std::string Without;
  } cases[] = {
      {"host=db port=5433 dbname=voip user=st password=s3cr'et", true, "s3cr'et",
       "user='st' dbname='voip' host='db' port='5433'"},
      {"host=db password='with blank\\\\and \\'quote\\''", true, "with blank\\and 'quote'", "host='db'"},
      {"postgresql://st:p%40ss@db:5433/voip?sslmode=require", true, "p@ss",
       "user='st' dbname='voip' host='db' port='5433' sslmode='require'"},
      {"host=db dbname=voip", false, "", "host=db dbname=voip"},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string without, password, error;
    EXPECT_EQ(SplitConnectionPassword(c.Text, without, password, error), c.Found) << error;
    EXPECT_EQ(password, c.Password);
    EXPECT_EQ(without, c.Without);
    // What is left reads as the same connection without the password.
    if (c.Found) {
      std::string again, none;
      EXPECT_FALSE(SplitConnectionPassword(without, again, none, error));
      EXPECT_TRUE(CheckConnectionString(without, error)) << error;
    }
  }
  std::string without, password, error;
  EXPECT_FALSE(SplitConnectionPassword("host=db nonsense=1", without, password, error));
  EXPECT_NE(error.find("nonsense"), std::string::npos) << error;
  EXPECT_FALSE(CheckConnectionString("host='unterminated", error));
  EXPECT_EQ(ConnectionTarget("postgresql://st:p%40ss@db:5433/voip"), "db:5433/voip");
  EXPECT_EQ(ConnectionTarget("dbname=voip"), "(default host)/voip");
}

}  // namespace
}  // namespace corv::testing
