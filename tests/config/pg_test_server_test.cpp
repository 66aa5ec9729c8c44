// The PostgreSQL server the export tests run against: what the role "corv" writes reads
// back through the superuser; a password server tells right from wrong; a killed server
// keeps what was committed and loses what was not; two servers run side by side, and a
// server is gone once its object is.
#include "support/pg/pg_test_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

namespace corv::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The PQfinish deleter closes each connection when it leaves scope, also after a failed ASSERT.
// The caller checks PQstatus, because PQconnectdb hands back a connection object that may have
// failed.
Connection Connect(const std::string& conninfo) {
  return Connection(PQconnectdb(conninfo.c_str()), &PQfinish);
}

// Runs sql on conn; "" when it succeeded, else the server's message.
std::string Exec(PGconn* conn, const std::string& sql) {
  PGresult* result = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  // COMMAND_OK covers statements without rows and TUPLES_OK covers queries. Any other status
  // yields the server's message.
  std::string error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQresultErrorMessage(result);
  // The message was copied into the string before the result is freed.
  PQclear(result);
  return error;
}

// Goes through the server's own Query session rather than corv. A failure records the SQL and its
// error, and the rows come back empty.
Rows QueryRows(const PgTestServer& server, const std::string& sql) {
  Rows rows;
  std::string error;
  EXPECT_TRUE(server.Query(sql, rows, error)) << sql << ": " << error;
  return rows;
}

class PgTestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = PgTestServer::Unavailable();
    // A non-empty reason skips every test of this suite instead of failing it.
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(PgTestServerTest, TheRoleCorvCreatesTablesAndTheSuperuserReadsThemBack) {
  PgTestServer server;
  ASSERT_TRUE(server.Start()) << server.Error();
  EXPECT_TRUE(server.Running());
  EXPECT_GT(server.Port(), 0);
  // The string names the role corv and a 5 s connect timeout, and the export tests pass it on to
  // their senders.
  EXPECT_EQ(server.ConnectionString(),
            "host=127.0.0.1 port=" + std::to_string(server.Port()) + " dbname=corv user=corv connect_timeout=5");

  Connection corv = Connect(server.ConnectionString());
  ASSERT_EQ(PQstatus(corv.get()), CONNECTION_OK) << PQerrorMessage(corv.get());
  ASSERT_EQ(Exec(corv.get(), "CREATE TABLE records (id integer PRIMARY KEY, note text)"), "");
  ASSERT_EQ(Exec(corv.get(), "INSERT INTO records VALUES (1, 'grün'), (2, NULL)"), "");

  // SQL NULL reads back as "<NULL>" through Query, while text keeps its UTF-8 bytes.
  EXPECT_EQ(QueryRows(server, "SELECT id, note FROM records ORDER BY id"), (Rows{{"1", "grün"}, {"2", "<NULL>"}}));
  // corv made the table, but the query runs as postgres, which shows that Query does not use corv.
  EXPECT_EQ(QueryRows(server, "SELECT tableowner, current_user FROM pg_tables WHERE tablename = 'records'"),
            (Rows{{"corv", "postgres"}}));
  // corv is an ordinary role.
  EXPECT_EQ(QueryRows(server, "SELECT rolsuper FROM pg_roles WHERE rolname = 'corv'"), (Rows{{"f"}}));

  Rows rows;
  std::string error;
  EXPECT_FALSE(server.Query("SELECT * FROM no_such_table", rows, error));
  EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
}

TEST_F(PgTestServerTest, APasswordServerRefusesAWrongPasswordAndAcceptsTheRightOne) {
  PgTestServer server;
  PgServerOptions options;
  options.Password = "it's s3cret";
  ASSERT_TRUE(server.Start(options)) << server.Error();

  struct Case {
    std::string Extra;
    bool Accepted;
  };
  // The cases are no password, a wrong one, a quoted password one character short, and the right
  // one in libpq's quoted form with an escaped apostrophe.
  for (const Case& c : {Case{"", false}, Case{" password=wrong", false}, Case{" password='it\\'s s3cre'", false},
                        Case{" password='it\\'s s3cret'", true}}) {
    Connection conn = Connect(server.ConnectionString() + c.Extra);
    EXPECT_EQ(PQstatus(conn.get()) == CONNECTION_OK, c.Accepted) << c.Extra << ": " << PQerrorMessage(conn.get());
    if (!c.Accepted) {
      EXPECT_NE(std::string(PQerrorMessage(conn.get())).find("password"), std::string::npos)
          << PQerrorMessage(conn.get());
    }
  }
  // The superuser stays trusted.
  EXPECT_EQ(QueryRows(server, "SELECT current_user"), (Rows{{"postgres"}}));
}

TEST_F(PgTestServerTest, AKilledServerRestartsWithWhatWasCommitted) {
  PgTestServer server;
  ASSERT_TRUE(server.Start()) << server.Error();
  const int port = server.Port();
  Connection corv = Connect(server.ConnectionString());
  ASSERT_EQ(PQstatus(corv.get()), CONNECTION_OK) << PQerrorMessage(corv.get());
  ASSERT_EQ(Exec(corv.get(), "CREATE TABLE records (id integer)"), "");
  ASSERT_EQ(Exec(corv.get(), "INSERT INTO records SELECT generate_series(1, 100)"), "");
  // The last commit just before the kill, and a transaction left open.
  ASSERT_EQ(Exec(corv.get(), "INSERT INTO records VALUES (101)"), "");
  // A second connection holds a transaction that is never committed when the kill comes.
  Connection open = Connect(server.ConnectionString());
  ASSERT_EQ(Exec(open.get(), "BEGIN"), "");
  ASSERT_EQ(Exec(open.get(), "INSERT INTO records VALUES (-1)"), "");

  server.Kill();
  // A kill is not reported as an error.
  EXPECT_EQ(server.Error(), "");
  EXPECT_FALSE(server.Running());
  EXPECT_NE(PQping(server.ConnectionString().c_str()), PQPING_OK);

  ASSERT_TRUE(server.Restart()) << server.Error();
  EXPECT_TRUE(server.Running());
  // The same port after the restart keeps existing connection strings valid.
  EXPECT_EQ(server.Port(), port);
  // 101 rows from 1 to 101, with no -1: committed rows survive and the open transaction is gone.
  EXPECT_EQ(QueryRows(server, "SELECT count(*), min(id), max(id) FROM records"), (Rows{{"101", "1", "101"}}));
  // The log shows the server noticed the unclean end and recovered.
  EXPECT_NE(server.Log().find("not properly shut down"), std::string::npos) << server.Log();

  // A fast shutdown and a start again change nothing either.
  ASSERT_TRUE(server.Stop()) << server.Error();
  EXPECT_FALSE(server.Running());
  ASSERT_TRUE(server.Restart()) << server.Error();
  EXPECT_EQ(QueryRows(server, "SELECT count(*) FROM records"), (Rows{{"101"}}));
}

TEST_F(PgTestServerTest, TwoServersRunSideBySideAndEndWithTheirObjects) {
  PgTestServer first;
  ASSERT_TRUE(first.Start()) << first.Error();
  std::string gone;
  {
    PgTestServer second;
    ASSERT_TRUE(second.Start()) << second.Error();
    // Different ports let both run at once. Each has its own table "which", and each reads back
    // only its own tag.
    EXPECT_NE(first.Port(), second.Port());
    for (PgTestServer* server : {&first, &second}) {
      const std::string tag = server == &first ? "first" : "second";
      Rows rows;
      std::string error;
      ASSERT_TRUE(
          server->Query("CREATE TABLE which (name text); INSERT INTO which VALUES ('" + tag + "')", rows, error))
          << error;
    }
    EXPECT_EQ(QueryRows(first, "SELECT name FROM which"), (Rows{{"first"}}));
    EXPECT_EQ(QueryRows(second, "SELECT name FROM which"), (Rows{{"second"}}));
    gone = second.ConnectionString();
  }
  // Once second is destroyed, nothing answers on its address any more, while first keeps running.
  EXPECT_EQ(PQping(gone.c_str()), PQPING_NO_RESPONSE);
  EXPECT_EQ(QueryRows(first, "SELECT name FROM which"), (Rows{{"first"}}));
}

}  // namespace
}  // namespace corv::testing
