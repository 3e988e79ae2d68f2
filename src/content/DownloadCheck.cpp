/*
 * Decides whether downloaded bytes can be accepted as the kind of content their name implies. The
 * name picks the kind, the kind picks the size cap, and the check then runs from cheap to costly:
 * size, then encoding, then parsing. Bundles go to the scene bundle reader and skip the text
 * checks. An empty answer means accepted; otherwise it is the reason for refusal.
 */
#include "content/DownloadCheck.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "content/SceneBundle.h"
#include "platform/Json.h"

namespace korvix {

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Well-formed UTF-8 (no overlong forms, no surrogates) without NUL bytes.
bool IsUtf8Text(std::span<const uint8_t> b) {
  size_t i = 0;
  while (i < b.size()) {
    uint8_t c = b[i];
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead.
    size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > b.size()) return false;
    // Keeps the lead byte's payload bits, and each later byte adds six: E2 82 AC gives 0x2, then
    // 0x82, then 0x20AC.
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point that needs n bytes, so C0 80, which decodes to 0, is
    // refused as overlong.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace

DownloadKind KindOfContent(const std::string& name) {
  // The folder is tested before the extension, so "bundles/a.json" counts as a bundle and not as a
  // table.
  if (name.rfind("bundles/", 0) == 0 || name.rfind("crimescenes/", 0) == 0 ||
      name.find("/crimescenes/") != std::string::npos)
    return DownloadKind::Bundle;
  if (EndsWith(name, ".json") || EndsWith(name, ".config")) return DownloadKind::Table;
  return DownloadKind::Text;
}

size_t MaxBytesFor(DownloadKind kind) {
  switch (kind) {
    case DownloadKind::Bundle:
      return DownloadCaps::kBundleBytes;
    case DownloadKind::Table:
      return DownloadCaps::kTableBytes;
    case DownloadKind::Text:
      break;
  }
  return DownloadCaps::kTextBytes;
}

const char* KindName(DownloadKind kind) {
  switch (kind) {
    case DownloadKind::Bundle:
      return "scene bundle";
    case DownloadKind::Table:
      return "table";
    case DownloadKind::Text:
      break;
  }
  return "text";
}

std::string CheckDownload(DownloadKind kind, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "empty";
  if (bytes.size() > MaxBytesFor(kind)) return "larger than " + std::to_string(MaxBytesFor(kind)) + " bytes";
  if (kind == DownloadKind::Bundle) {
    SceneBundleReadResult r = ReadSceneBundle(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return r.bundle ? std::string() : "not a scene bundle: " + r.error;
  }
  if (!IsUtf8Text(bytes)) return "not UTF-8 text";
  if (kind == DownloadKind::Table) {
    // The game's readers drop runs of newlines before mapping; judge the text as they see it.
    std::string text = platform::RemoveNewlineRuns(std::string(bytes.begin(), bytes.end()));
    // With exceptions off, bad JSON comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return "not JSON";
    if (!j.is_object() && !j.is_array()) return "JSON but not a table (neither an object nor an array)";
  }
  return "";
}

}  // namespace korvix
