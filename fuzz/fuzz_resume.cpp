// The resume text of an interrupted level (the saved item names, their panel slots, the start
// list, the mode and the bomb's state) on any input, restored onto a small scene of four
// items. Whatever the text, the level comes back playable: every wanted item has a slot of
// its own inside the row, and the panel holds the level.
//
// Input: fields separated by '\n': names, slots, start list, mode, bomb item, bomb seconds
// left ("-" leaves a key out).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "scene/SceneTestSupport.h"

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < 6) {
    size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  out.resize(6, "-");
  return out;
}

std::vector<scene_test::ItemSpec> FourItems() {
  return {
      {"knife_item01_diff1_layout_1", "knife", {100, 500, 80, 40}, false, true},
      {"gun_item01_diff1_layout_1", "gun", {400, 300, 60, 60}},
      {"cup_item01_diff1_layout_1", "cup", {700, 600, 50, 50}},
      {"pen_item01_diff1_layout_1", "pen", {850, 250, 40, 40}},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  using korvix::HOGameSceneManager;
  const std::vector<std::string> f = Fields(std::string(reinterpret_cast<const char*>(data), size));
  scene_test::SceneFixture s(FourItems());
  korvix::SetRandomRangeForTests([](int lo, int) { return lo; });
  auto& p = s.services->prefs();
  auto put = [&](const char* key, const std::string& v) {
    if (v != "-") p.SetString(key, v);
  };
  put(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, f[0]);
  put(HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES, f[1]);
  put(HOGameSceneManager::KEY_ITEM_NAMES_ON_START, f[2]);
  put(HOGameSceneManager::KEY_MODE_NAME, f[3]);
  put(HOGameSceneManager::KEY_BOMB_NAME, f[4]);
  if (f[5] != "-") {
    char* end = nullptr;
    double v = std::strtod(f[5].c_str(), &end);
    p.SetFloat(HOGameSceneManager::KEY_BOMB_SEC, static_cast<float>(v));
    p.SetFloat(HOGameSceneManager::KEY_BOMB_SEC_TOTAL, 40);
  }
  const bool bomb = f[3] == "bomb";
  s.Init(bomb ? "bomb" : "standart", 1, 1, bomb ? 40 : 0, -1, /*restore=*/true);

  std::set<int> slots;
  for (auto& h : s.mgr->ActiveItemsInSearch()) {
    FUZZ_CHECK(h);
    FUZZ_CHECK(h->SearchIndx >= 0 && h->SearchIndx < 4);
    FUZZ_CHECK(slots.insert(h->SearchIndx).second);
  }
  FUZZ_CHECK(!s.mgr->ActiveItemsAtStart().empty());
  s.Step(3);  // a frame of play on it (the bomb countdown, the camera)
  return 0;
}
