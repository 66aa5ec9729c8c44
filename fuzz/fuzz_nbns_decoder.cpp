// The NetBIOS node status reply decoder and the name extraction on arbitrary frames.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frames/probe_checks.h"
#include "frames/probe_decoders.h"

namespace {

// Traps instead of returning, so the fuzzer records a broken rule as a crash.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "é" is two bytes
// but counts once.
std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corv;
  const std::span<const uint8_t> frame(data, size);
  (void)IsNbnsReply(frame);
  // The decoder is static, so it is reused from one input to the next.
  static TProbeDecoder decoder;
  TNbnsStatusReply reply;
  for (bool showErrors : {false, true}) {
    const bool ok = decoder.DecodeNbnsStatusReply(frame, showErrors, reply);
    // A successful decode must leave no error text, whichever showErrors is set.
    Check(!ok || decoder.LastNbnsError().empty());
    if (ok) {
      Check(reply.MacText.Size() == 12);
      const auto name = ExtractNetBiosName(reply.NameTable.View());
      Check(Characters(name.View()) <= NetBiosNameMaxChars);
    }
  }
  // The name extraction on any text at all.
  const auto name = ExtractNetBiosName(std::string_view(reinterpret_cast<const char*>(data), size));
  Check(Characters(name.View()) <= NetBiosNameMaxChars);
  return 0;
}
