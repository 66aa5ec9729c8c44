// Delivering the outbox to a real PostgreSQL server (started by the test on loopback):
// every record arrives once with its station, hostile texts as text; a record delivered
// twice is stored once; while the server is away the outbox keeps everything and the
// state says why, and it is delivered when the server returns; a password is used and
// never shown; two stations meet an empty server at the same time; a table of another
// shape is reported and nothing is lost.
#include "config/pg_sender.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/pg/pg_test_server.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Integer columns get their own index as text and text columns get "t", then value 0 becomes the
// id and value 3 the client. Because of this, the first test reads "4" back for telavgdelay, since
// that integer column holds std::to_string(4).
TTestRecord Record(const std::string& id, const std::string& client = "PC1") {
  TTestRecord r;
  for (int i = 0; i < TTestRecord::kValues; ++i) r.Values[i] = kTestRecordColumns[i].Integer ? std::to_string(i) : "t";
  r.Values[0] = id;
  r.Values[3] = client;
  // The empty value here is what the first test reads back from the server as SQL NULL ("<NULL>")
  // in the takte column.
  r.Values[18] = "";  // Takte: empty, as every record has it
  return r;
}

// Each test gets its own PgTestServer. The server ends with the fixture, because a server is gone
// once its object is.
class PgSenderTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // A non-empty reason skips the test instead of failing it. The base SetUp has already run, so
    // the fixture is set up as usual.
    if (const std::string why = PgTestServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }

  // A failed start is reported as a fatal failure together with the server's own error text.
  void StartServer(const PgServerOptions& options = {}) { ASSERT_TRUE(server_.Start(options)) << server_.Error(); }

  // Each station gets its own outbox file, named after the station, so two senders in one test
  // never share one. The retry bounds of 100 to 400 ms and the 200 ms idle poll keep the waits for
  // Unreachable and Drain in these tests short. With an empty password, only the connection string
  // is used.
  TPgSender::Options Options(const std::string& station, const std::string& password = {}) {
    TPgSender::Options o;
    o.OutboxPath = TempPath(station + ".db");
    o.Settings.Enabled = true;
    o.Settings.ConnectionString = server_.ConnectionString();
    o.Settings.Password = password;
    o.Settings.Station = station;
    o.FirstRetryMs = 100;
    o.MaxRetryMs = 400;
    o.IdlePollMs = 200;
    return o;
  }

  // Opens its own TPgOutbox on the path and adds all rows in one Add call. A sender that is
  // already running sees them through the file, just as a second opening does.
  void Queue(const std::string& outboxPath, const std::string& station, const std::vector<TTestRecord>& records) {
    TPgOutbox outbox(outboxPath);
    std::vector<std::pair<std::string, TTestRecord>> rows;
    for (const TTestRecord& r : records) rows.emplace_back(station, r);
    std::string error;
    ASSERT_TRUE(outbox.Add(rows, error)) << error;
  }

  // Runs through the server's own session, not as corv, so it sees tables whatever grants corv
  // has. A failure is only a non-fatal expectation, and the rows come back empty.
  Rows Query(const std::string& sql) {
    Rows rows;
    std::string error;
    EXPECT_TRUE(server_.Query(sql, rows, error)) << error;
    return rows;
  }

  // Waits until the sender's state is one of those wanted (at most 20 s).
  TPgStatus WaitForState(TPgSender& sender, TPgState state) {
    // Polls every 20 ms until the deadline. The last status is returned whether or not the state
    // was reached, so callers still compare State themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sender.Status().State != state && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return sender.Status();
  }

  PgTestServer server_;
};

TEST_F(PgSenderTest, EveryRecordArrivesOnceWithItsStationAndHostileTextsAsText) {
  StartServer();
  const std::vector<TTestRecord> records = {Record("id1"), Record("id2", "'); DROP TABLE corv_test_records; --"),
                                            Record("id3", "O'Brien \"x\" \\ $1 \xc3\xbc")};
  // The station name holds a quote and a comment marker, so it must arrive as plain text, just
  // like the client values.
  const TPgSender::Options o = Options("station 'A'; --");
  Queue(o.OutboxPath, o.Settings.Station, records);
  TPgSender sender(o);
  sender.Start();
  // Drain is false when the outbox is not empty in time, as in the test with the server away.
  // LastError then explains the failure.
  ASSERT_TRUE(sender.Drain(20000)) << sender.Status().LastError;
  EXPECT_EQ(sender.Status().Delivered, 3u);
  EXPECT_EQ(sender.Status().State, TPgState::Connected);

  const Rows rows = Query("SELECT station, id, grund, telavgdelay, takte, transfer FROM corv_test_records ORDER BY id");
  ASSERT_EQ(rows.size(), 3u);
  // Each field traces back to Record. id1 is value 0. grund is the client "PC1" from value 3.
  // telavgdelay "4" comes from integer column 4. takte is NULL from the empty value 18. transfer
  // "t" comes from a text column.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"station 'A'; --", "id1", "PC1", "4", "<NULL>", "t"}));
  EXPECT_EQ(rows[1][2], "'); DROP TABLE corv_test_records; --");
  EXPECT_EQ(rows[2][2], "O'Brien \"x\" \\ $1 \xc3\xbc");
  // The columns are the record's, in its order, then the station.
  const Rows columns = Query(
      "SELECT column_name FROM information_schema.columns WHERE table_name = 'corv_test_records' ORDER BY "
      "ordinal_position");
  // The record's 24 values come first, in their own order, followed by the station column at
  // position 24.
  ASSERT_EQ(columns.size(), 25u);
  EXPECT_EQ(columns[0][0], "id");
  EXPECT_EQ(columns[6][0], "telavgjitter");
  EXPECT_EQ(columns[24][0], "station");

  // The same records once more (a crash after the commit, before the removal): stored once.
  Queue(o.OutboxPath, o.Settings.Station, records);
  // Wake makes the sender look at the outbox now instead of waiting for its idle poll.
  sender.Wake();
  ASSERT_TRUE(sender.Drain(20000)) << sender.Status().LastError;
  // The count stays 3 although every record was sent twice. Records are told apart by station and
  // id: the two-station test stores the same ids once per station.
  EXPECT_EQ(Query("SELECT count(*) FROM corv_test_records")[0][0], "3");
  std::string error;
  TPgOutbox outbox(o.OutboxPath);
  // The repeated records are removed from the outbox as confirmed, even though they added no rows.
  EXPECT_EQ(outbox.Count(error), 0);
}

TEST_F(PgSenderTest, TheOutboxKeepsEverythingWhileTheServerIsAwayAndDeliversWhenItReturns) {
  StartServer();
  const TPgSender::Options o = Options("st1");
  TPgSender sender(o);
  sender.Start();
  // Waiting for Connected first means the sender really loses a working connection when the server
  // stops.
  ASSERT_EQ(WaitForState(sender, TPgState::Connected).State, TPgState::Connected) << sender.Status().LastError;
  ASSERT_TRUE(server_.Stop()) << server_.Error();

  std::vector<TTestRecord> records;
  for (int i = 0; i < 120; ++i) records.push_back(Record("id" + std::to_string(i)));
  Queue(o.OutboxPath, "st1", records);
  sender.Wake();
  // The records are queued only after the stop, so the sender meets the server's absence while
  // delivering.
  const TPgStatus away = WaitForState(sender, TPgState::Unreachable);
  EXPECT_EQ(away.State, TPgState::Unreachable);
  EXPECT_FALSE(away.LastError.empty());
  // With no server, nothing can be confirmed, so Drain gives up after 500 ms and all 120 records
  // stay queued.
  EXPECT_FALSE(sender.Drain(500));
  EXPECT_EQ(sender.Status().OutboxLength, 120);

  // Restart keeps the port, so the sender's connection string reaches the server again without any
  // change.
  ASSERT_TRUE(server_.Restart()) << server_.Error();
  ASSERT_TRUE(sender.Drain(20000)) << sender.Status().LastError;
  EXPECT_EQ(sender.Status().State, TPgState::Connected);
  // Equal total and distinct counts mean every record arrived, and none of them twice.
  EXPECT_EQ(Query("SELECT count(*), count(DISTINCT id) FROM corv_test_records WHERE station = 'st1'")[0],
            (std::vector<std::string>{"120", "120"}));
}

TEST_F(PgSenderTest, APasswordIsUsedAndNeverShown) {
  PgServerOptions options;
  // The quotes and blanks mean the password cannot simply be pasted into a connection string.
  options.Password = "pw 'with' blanks";
  StartServer(options);
  {
    // The wrong sender lives in its own scope, so it is gone before the right one starts on the
    // same station name.
    TPgSender wrong(Options("st", "not-the-password"));
    wrong.Start();
    const TPgStatus s = WaitForState(wrong, TPgState::Unreachable);
    EXPECT_EQ(s.State, TPgState::Unreachable);
    EXPECT_NE(s.LastError.find("password authentication failed"), std::string::npos) << s.LastError;
    // The error must report the refusal without echoing the password that was tried.
    EXPECT_EQ(s.LastError.find("not-the-password"), std::string::npos) << s.LastError;
  }
  // The password travels through Settings.Password, not through the connection string.
  const TPgSender::Options o = Options("st", options.Password);
  Queue(o.OutboxPath, "st", {Record("id1")});
  TPgSender right(o);
  right.Start();
  ASSERT_TRUE(right.Drain(20000)) << right.Status().LastError;
  EXPECT_EQ(Query("SELECT count(*) FROM corv_test_records")[0][0], "1");
}

TEST_F(PgSenderTest, TwoStationsMeetAnEmptyServerAtTheSameTime) {
  StartServer();
  std::vector<TTestRecord> records;
  for (int i = 0; i < 300; ++i) records.push_back(Record("id" + std::to_string(i)));
  // Two outboxes holding the same 300 ids, started together against a server that has no table
  // yet. Both must deliver everything.
  const TPgSender::Options a = Options("A");
  const TPgSender::Options b = Options("B");
  Queue(a.OutboxPath, "A", records);
  Queue(b.OutboxPath, "B", records);
  TPgSender senderA(a);
  TPgSender senderB(b);
  senderA.Start();
  senderB.Start();
  ASSERT_TRUE(senderA.Drain(30000)) << senderA.Status().LastError;
  ASSERT_TRUE(senderB.Drain(30000)) << senderB.Status().LastError;
  // The same ids from two stations are two records.
  EXPECT_EQ(Query("SELECT station, count(*), count(DISTINCT id) FROM corv_test_records GROUP BY station ORDER BY 1"),
            (Rows{{"A", "300", "300"}, {"B", "300", "300"}}));
}

TEST_F(PgSenderTest, ATableOfAnotherShapeIsReportedAndNothingIsLost) {
  StartServer();
  Rows ignored;
  std::string error;
  // The superuser creates a table of the wrong shape and grants it to corv, so the sender finds it
  // and cannot use it.
  ASSERT_TRUE(
      server_.Query("CREATE TABLE corv_test_records (id integer PRIMARY KEY); GRANT ALL ON "
                    "corv_test_records TO corv",
                    ignored, error))
      << error;
  const TPgSender::Options o = Options("st");
  Queue(o.OutboxPath, "st", {Record("id1")});
  TPgSender sender(o);
  sender.Start();
  const TPgStatus s = WaitForState(sender, TPgState::Unreachable);
  // The state names the table, so the report points at what must be changed on the server.
  EXPECT_NE(s.LastError.find("corv_test_records"), std::string::npos) << s.LastError;
  EXPECT_FALSE(sender.Drain(300));
  TPgOutbox outbox(o.OutboxPath);
  // Nothing was removed: the record waits in the outbox for a table it can be stored in.
  EXPECT_EQ(outbox.Count(error), 1);
}

TEST_F(PgSenderTest, AStationThatMayOnlyInsertUsesTheTableItFinds) {
  StartServer();
  TPgSender::Options o = Options("st");
  Queue(o.OutboxPath, "st", {Record("id1")});
  {
    // The first sender creates the table as corv. Its scope ends before ownership is taken away.
    TPgSender first(o);
    first.Start();
    ASSERT_TRUE(first.Drain(20000)) << first.Status().LastError;
  }
  // The keeper takes the table and the schema; the station may only insert.
  Rows ignored;
  std::string error;
  // After this, corv owns neither the table nor the schema and may only select and insert. The
  // second sender must therefore use the table as it finds it.
  ASSERT_TRUE(
      server_.Query("ALTER TABLE corv_test_records OWNER TO postgres; ALTER SCHEMA public OWNER TO postgres; "
                    "GRANT SELECT, INSERT ON corv_test_records TO corv",
                    ignored, error))
      << error;
  Queue(o.OutboxPath, "st", {Record("id2")});
  TPgSender second(o);
  second.Start();
  ASSERT_TRUE(second.Drain(20000)) << second.Status().LastError;
  EXPECT_EQ(Query("SELECT count(*) FROM corv_test_records")[0][0], "2");
}

// A "server" that takes connections into its queue and never says a word.
class SilentListener {
 public:
  // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. Listening
  // with a backlog of 8 lets connections complete without ever being accepted, so the client waits
  // for a startup reply that never comes. port_ stays 0 if any step fails.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~SilentListener() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(PgSenderTest, AServerThatNeverAnswersHoldsNeitherTheSenderNorItsEnd) {
  SilentListener silent;
  // Port 0 means the listener could not be set up, and the test stops before it connects anywhere.
  ASSERT_NE(silent.Port(), 0);
  TPgSender::Options o = Options("st");
  o.Settings.ConnectionString =
      "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " dbname=corv connect_timeout=2";
  Queue(o.OutboxPath, "st", {Record("id1")});
  {
    TPgSender sender(o);
    sender.Start();
    const TPgStatus s = WaitForState(sender, TPgState::Unreachable);
    EXPECT_NE(s.LastError.find("did not answer within 2 s"), std::string::npos) << s.LastError;
    // A timed-out connection removes nothing from the outbox.
    EXPECT_EQ(s.OutboxLength, 1);
  }
  // Ended while it waits for the server (which would allow it a minute): it does not wait.
  o.Settings.ConnectionString =
      "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " dbname=corv connect_timeout=60";
  auto sender = std::make_unique<TPgSender>(o);
  sender->Start();
  // Gives the sender's thread time to be inside its connection attempt before it is destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto before = std::chrono::steady_clock::now();
  sender.reset();
  // Destruction must come back well before the 60 s the connection would be allowed.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  std::string error;
  TPgOutbox outbox(o.OutboxPath);
  // Ending during the attempt keeps the queued record.
  EXPECT_EQ(outbox.Count(error), 1);
}

}  // namespace
}  // namespace corv::testing
