// The reverse DNS reply decoder on arbitrary frames: compression loops, label lengths
// past the end, truncated headers. It must neither read outside the frame nor run without
// end, and what it returns must respect its limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/probe_checks.h"
#include "frames/probe_decoders.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corv;
  const std::span<const uint8_t> frame(data, size);
  (void)IsDnsReply(frame);
  static TProbeDecoder decoder;  // one per capture thread, as in the scanner
  TDnsPtrReply reply;
  for (bool showErrors : {false, true}) {
    const bool ok = decoder.DecodeDnsPtrReply(frame, showErrors, reply);
    Check(ok == decoder.LastDnsError().empty() || (!ok && !showErrors));
    Check(Characters(reply.Name.View()) <= DnsNameMaxChars);
    Check(ok || reply.Name.Empty());
  }
  return 0;
}
