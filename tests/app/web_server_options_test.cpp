// The web server from the command line: --web-server runs without windows, --port is its
// port there (and stays the test's with --echo-test), and it is a run of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/parse_options.h"

namespace corv::testing {
namespace {

TEST(WebServerOptions, PortBelongsToTheServerAndTheRunIsHeadless) {
  const struct {
    std::vector<std::string> args;
    int port;
    std::vector<std::string> params;
  } good[] = {
      {{"--web-server"}, 0, {}},
      {{"--web-server", "--port", "8080"}, 8080, {}},
      {{"--port=81", "--web-server", "ECHO", "/INI:/x/A.ini"}, 81, {"ECHO", "/INI:/x/A.ini"}},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.args.back());
    const CommandOptions o = Parse(c.args);
    EXPECT_EQ(o.Error, "");
    EXPECT_TRUE(o.WebServer);
    EXPECT_TRUE(o.Headless);
    EXPECT_EQ(o.WebServerPort, c.port);
    EXPECT_EQ(o.EchoTestPort, 0);
    EXPECT_EQ(o.Params, c.params);
  }
  // Without --web-server, --port is still the test's.
  const CommandOptions test = Parse({"--adapter", "eth0", "--echo-test", "10.0.0.2", "--port", "1720"});
  EXPECT_EQ(test.Error, "");
  EXPECT_EQ(test.EchoTestPort, 1720);
  EXPECT_FALSE(test.WebServer);

  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"--web-server", "--port", "0"}, "--port needs a whole number from 1 to 65535, not \"0\""},
      {{"--web-server", "--port", "http"}, "--port needs a whole number from 1 to 65535, not \"http\""},
      {{"--web-server", "--scan"}, "--web-server is a run of its own, not with --echo-test, --scan or --report"},
      {{"--web-server", "--adapter", "eth0", "--echo-test", "10.0.0.2"},
       "--web-server is a run of its own, not with --echo-test, --scan or --report"},
      {{"--web-server", "--length", "100"},
       "--type, --port, --length, --interval, --duration and --graphs belong to --echo-test"},
  };
  for (const auto& c : bad) EXPECT_EQ(Parse(c.args).Error, c.error) << c.args.back();
}

}  // namespace
}  // namespace corv::testing
