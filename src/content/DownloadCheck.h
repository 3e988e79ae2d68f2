#pragma once
// What a file fetched into the download folder may be, judged by its name: a scene bundle
// ("bundles/..." or "crimescenes/..."), a JSON table (".json", ".config") or another text.
// Each kind has a size cap, applied while the body arrives (after decompression), so a huge
// or endlessly inflating answer is refused before it is held; and a body must read as its
// kind before it may replace the stored copy.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvix {

enum class DownloadKind { Bundle, Table, Text };

struct DownloadCaps {
  // The shipped scene bundles are about 2.6 MB each; a table is a few kilobytes.
  static constexpr size_t kBundleBytes = size_t{64} << 20;
  static constexpr size_t kTableBytes = size_t{4} << 20;
  static constexpr size_t kTextBytes = size_t{4} << 20;
};

DownloadKind KindOfContent(const std::string& relativeName);
size_t MaxBytesFor(DownloadKind kind);
const char* KindName(DownloadKind kind);

// "" when `bytes` are acceptable as that kind of file; otherwise why not.
std::string CheckDownload(DownloadKind kind, std::span<const uint8_t> bytes);

}  // namespace korvix
