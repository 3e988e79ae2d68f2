// The persisted dates: tick text and ISO 8601 text, on any input. What parses as ticks writes
// back as the same text's value; what parses as a date lies in years 1..9999 and its printed
// form parses back to the same whole second.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto t = platform::TicksFromText(text)) {
    auto again = platform::TicksFromText(platform::TicksToText(*t));
    FUZZ_CHECK(again && *again == *t);
  }
  if (auto t = platform::ParseIso8601(text)) {
    FUZZ_CHECK(*t >= 0 && *t <= platform::kMaxDateTicks);
    auto again = platform::ParseIso8601(platform::FormatIso8601(*t));
    FUZZ_CHECK(again && *again == *t - *t % platform::kTicksPerSecond);
  }
  return 0;
}
