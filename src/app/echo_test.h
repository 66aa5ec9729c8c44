#pragma once
// One test with echo from the command line (corv --headless --adapter IF --echo-test
// DEST ...): the sender set as its window would be (what is not given keeps the
// sender's own setting), sender and receiver run for the duration, and the receiver's
// figures are printed as a readable summary or as one JSON object whose keys are the
// field names of TReceiverStats, with the call-quality estimate of the test (the codec
// given, the sender's interval as the packetisation time) and the round trips in
// microseconds.
//
// Window thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "results/test_quality.h"
#include "single/receiver_port.h"
#include "single/receiver_stats.h"
#include "single/sender_port.h"

namespace corv {

class TSingleTests;
struct TGraphWindows;

struct TEchoTestRequest {
  std::string Destination;
  std::string Type;    // "mac", "ping", "udp"; empty: the sender's
  int Port = 0;        // 0: the sender's
  int Length = 0;      // 0: the sender's
  int IntervalMs = 0;  // 0: the sender's
  int DurationS = 10;
  // Where the graphs' pictures go at the end (empty: none).
  std::string GraphsDir;
  // The codec the call-quality estimate assumes.
  TCodec Codec = TCodec::G711;
};

struct TEchoTestResult {
  bool Ran = false;
  std::string Error;  // why the test could not run
  // What was sent, as the sender took it.
  std::string Destination;
  std::string Type;
  int Length = 0;
  int IntervalMs = 0;
  int DurationS = 0;
  uint32_t FramesSent = 0;
  TReceiverStats Stats;
  // The call-quality estimate (its codec is the request's).
  TTestQuality Quality;
  // The pictures written, and why others could not be.
  std::vector<std::string> Pictures;
  std::vector<std::string> PictureErrors;
};

class TEchoTestRun {
 public:
  // graphs: the graph windows whose pictures GraphsDir asks for (may be null).
  TEchoTestRun(TSingleTests& tests, TGraphWindows* graphs, TEchoTestRequest request);

  // Sets the sender up and starts it (the receiver with it). False, with the reason in
  // Result().Error, when it did not start.
  bool Start();
  // Stops sending and takes the receiver's figures.
  void Finish();
  const TEchoTestResult& Result() const { return result_; }

  static std::string SummaryText(const TEchoTestResult& result);
  static std::string JsonText(const TEchoTestResult& result);

 private:
  void WritePictures();

  TSenderPort& sender_;
  TReceiverPort& receiver_;
  TGraphWindows* graphs_;
  TEchoTestRequest request_;
  TEchoTestResult result_;
};

}  // namespace corv
