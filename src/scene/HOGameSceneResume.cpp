// Saving what an interrupted level needs to resume, and restoring it onto the items just chosen.
#include "scene/HOGameSceneManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace korvix {

namespace {

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    out += parts[i];
  }
  return out;
}

int IndexOf(const std::vector<std::string>& list, const std::string& s) {
  auto it = std::find(list.begin(), list.end(), s);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A whole decimal integer, nothing else.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

}  // namespace

// --- Saving and restoring ------------------------------------------------------------------

void HOGameSceneManager::writeProgress(platform::Prefs& p) {
  // Only items still wanted: an item found during its flight to the panel is already won.
  std::vector<std::string> names, idx;
  for (auto* it : liveSearchItems()) {
    names.push_back(it->itemName);
    idx.push_back(std::to_string(it->SearchIndx));
  }
  p.SetString(KEY_ACTIVE_ITEM_NAMES, Join(names));
  p.SetString(KEY_ACTIVE_ITEM_INDEXES, Join(idx));
  p.SetString(KEY_MODE_NAME, mCurModeName);
  if (auto* cam = hoGameCam.Get(); cam && cam->Started()) {
    const platform::Vec3 at = cam->gameObject()->LocalPosition();
    p.SetFloat(KEY_CAM_X, at.x);
    p.SetFloat(KEY_CAM_Y, at.y);
    p.SetFloat(KEY_CAM_ZOOM, cam->CurZoom());
  } else {
    // A level just set up has no view of its own yet: no earlier level's view is kept.
    p.DeleteKey(KEY_CAM_X);
    p.DeleteKey(KEY_CAM_Y);
    p.DeleteKey(KEY_CAM_ZOOM);
  }
  auto* bomb = needFindModItem.Get();
  if (mCurModeName == "bomb" && bomb && !bomb->IsFounded) {
    p.SetString(KEY_BOMB_NAME, bomb->itemName);
    p.SetFloat(KEY_BOMB_SEC_TOTAL, static_cast<float>(closeSecTotalDur));
    p.SetFloat(KEY_BOMB_SEC, static_cast<float>(closeWordSec));
  } else {
    p.DeleteKey(KEY_BOMB_NAME);
    p.DeleteKey(KEY_BOMB_SEC_TOTAL);
    p.DeleteKey(KEY_BOMB_SEC);
  }
}

void HOGameSceneManager::SaveData() {
  auto& p = prefs();
  writeProgress(p);
  p.Save();
}

void HOGameSceneManager::WriteProgress() { writeProgress(prefs()); }

int HOGameSceneManager::FoundCount() const {
  // The panel's slots as the level began, found items included (their objects may be gone).
  return std::max(0, static_cast<int>(activeItemsAtStart.size()) - ActiveItemsCnt());
}

void HOGameSceneManager::SaveStartData() {
  auto& p = prefs();
  std::vector<std::string> names;
  for (auto& h : activeItemsInSearch)
    if (auto* it = h.Get()) names.push_back(it->itemName);
  p.SetString(KEY_ITEM_NAMES_ON_START, Join(names));
  // The progress keys of an earlier level must not be read back for this one.
  writeProgress(p);
  p.Save();
}

bool HOGameSceneManager::restoreMatchesLevel(const std::vector<std::string>& names,
                                             const std::vector<std::string>& onStart) const {
  std::vector<std::string> level;
  for (auto& h : activeItemsInSearch)
    if (auto* it = h.Get()) level.push_back(it->itemName);
  std::vector<std::string> sortedLevel = level;
  std::sort(sortedLevel.begin(), sortedLevel.end());
  // "Every item found" with no start list names nothing of this level: taken as it is, it
  // would hand out a level won without a find.
  if (names.empty() && onStart.empty()) return false;
  if (!onStart.empty()) {
    std::vector<std::string> s = onStart;
    std::sort(s.begin(), s.end());
    if (s != sortedLevel) return false;
  }
  if (!names.empty()) {
    int known = 0;
    for (auto& n : names)
      if (IndexOf(level, n) >= 0) ++known;
    if (known == 0) return false;
  }
  return true;
}

bool HOGameSceneManager::savedCameraFits() const {
  auto& p = prefs();
  const bool any = p.HasKey(KEY_CAM_X) || p.HasKey(KEY_CAM_Y) || p.HasKey(KEY_CAM_ZOOM);
  if (!any) return true;
  using Kind = platform::Prefs::Kind;
  for (const char* key : {KEY_CAM_X, KEY_CAM_Y, KEY_CAM_ZOOM})
    if (p.KindOf(key) != Kind::Float || !std::isfinite(p.GetFloat(key, 0))) return false;
  const float zoom = p.GetFloat(KEY_CAM_ZOOM, 1);
  return zoom >= 0.99f && zoom <= 2.01f;
}

void HOGameSceneManager::RestoreCamera() {
  auto* cam = hoGameCam.Get();
  auto& p = prefs();
  if (!cam || !cam->Started() || !p.HasKey(KEY_CAM_ZOOM) || !savedCameraFits()) return;
  const float zoom = std::clamp(p.GetFloat(KEY_CAM_ZOOM, 1), 1.f, 2.f);
  cam->ShowView(cam->cameraDefSize / zoom, {p.GetFloat(KEY_CAM_X, 0), p.GetFloat(KEY_CAM_Y, 0), 0});
}

void HOGameSceneManager::makeFoundBeforeInterruption(HOGameHiddenItem* it) {
  it->SetPassive();
  it->DisableSearch();
  it->HidePatchImage();
  it->IsFounded = true;
  it->gameObject()->SetActive(false);
}

void HOGameSceneManager::restoreData() {
  mRestored = false;
  auto& p = prefs();
  const std::string namesText = p.GetString(KEY_ACTIVE_ITEM_NAMES, "");
  const std::string onStartText = p.GetString(KEY_ITEM_NAMES_ON_START, "");
  const std::string indexText = p.GetString(KEY_ACTIVE_ITEM_INDEXES, "");
  const bool hasNames = p.HasKey(KEY_ACTIVE_ITEM_NAMES);
  const std::vector<std::string> names = Split(namesText);
  const std::vector<std::string> onStart = Split(onStartText);
  const std::vector<std::string> indexes = Split(indexText);

  if (!hasNames && onStart.empty()) {
    platform::Log::Info("[HOGameSceneManager] nothing saved for this level: it starts afresh");
    SaveStartData();
    return;
  }
  if (!savedCameraFits()) {
    platform::Log::Warn("[HOGameSceneManager] the saved view is not a view of this picture: the level starts afresh");
    SaveStartData();
    return;
  }
  if (!restoreMatchesLevel(names, onStart)) {
    platform::Log::Warn("[HOGameSceneManager] the saved level state (" + namesText + " / " + onStartText +
                        ") does not match this scene's items: the level starts afresh");
    SaveStartData();
    return;
  }

  // Slots as the level began.
  activeItemsAtStart.clear();
  std::vector<ItemH> copy = activeItemsInSearch;
  if (!onStart.empty())
    for (auto& h : copy)
      if (auto* it = h.Get()) {
        int pos = IndexOf(onStart, it->itemName);
        if (pos >= 0) {
          it->SearchIndx = pos;
          activeItemsAtStart.push_back(h);
        }
      }

  // Items still wanted. A name list that is present but empty means every item had been
  // found: none of them comes back as wanted.
  if (hasNames) {
    for (auto& n : names)
      if (!n.empty() && std::none_of(copy.begin(), copy.end(), [&](const ItemH& h) { return h && h->itemName == n; }))
        platform::Log::Warn("[HOGameSceneManager] saved item " + n + " is not in this level; ignored");
    if (indexes.size() != names.size() && !indexText.empty())
      platform::Log::Warn("[HOGameSceneManager] saved slots (" + indexText + ") do not pair with the saved items (" +
                          namesText + "); slots are repaired");
    const int count = static_cast<int>(copy.size());
    // Slots already taken: those of items found before the interruption (their panel slot
    // stays theirs, hidden), then each restored item's in turn. A slot is never shared.
    std::set<int> used;
    for (auto& h : copy)
      if (auto* it = h.Get(); it && IndexOf(names, it->itemName) < 0 && !onStart.empty()) used.insert(it->SearchIndx);
    activeInSessionItems.clear();
    activeItemsInSearch.clear();
    std::vector<std::pair<HOGameHiddenItem*, int>> pending;  // items whose saved slot was unusable
    for (size_t i = 0; i < copy.size(); ++i) {
      auto* it = copy[i].Get();
      if (!it) continue;
      const int at = IndexOf(names, it->itemName);
      if (at < 0) {
        makeFoundBeforeInterruption(it);
        continue;
      }
      int slot = -1;
      if (indexText.empty()) {
        slot = static_cast<int>(i);
      } else if (at < static_cast<int>(indexes.size())) {
        int v = 0;
        if (ParseInt(indexes[static_cast<size_t>(at)], v) && v >= 0 && v < count) slot = v;
      }
      if (slot >= 0 && used.insert(slot).second) {
        it->SearchIndx = slot;
      } else {
        if (!indexText.empty())
          platform::Log::Warn("[HOGameSceneManager] saved slot of " + it->itemName + " is unusable; repaired");
        pending.emplace_back(it, onStart.empty() ? -1 : IndexOf(onStart, it->itemName));
      }
      activeItemsInSearch.push_back(copy[i]);
    }
    for (auto& [it, startSlot] : pending) {
      int slot = startSlot;
      if (slot < 0 || used.count(slot)) {
        slot = 0;
        while (used.count(slot)) ++slot;
      }
      used.insert(slot);
      it->SearchIndx = slot;
    }
    std::stable_sort(activeItemsInSearch.begin(), activeItemsInSearch.end(),
                     [](const ItemH& a, const ItemH& b) { return a->SearchIndx < b->SearchIndx; });
    activeInSessionItems = activeItemsInSearch;
  }
  if (activeItemsAtStart.empty()) activeItemsAtStart = activeItemsInSearch;
  mRestored = true;

  // The bomb.
  if (mCurModeName != "bomb") return;
  const std::string savedMode = p.GetString(KEY_MODE_NAME, "");
  if (!savedMode.empty() && savedMode != mCurModeName) {
    if (savedMode == "standart") {
      // The bomb had gone off and the player had played on.
      mCurModeName = savedMode;
      stopCloseWordItem();
      needFindModItem.Reset();
      return;
    }
    platform::Log::Warn("[HOGameSceneManager] saved mode " + savedMode + " cannot follow a bomb level; ignored");
  }
  const std::string bombName = p.GetString(KEY_BOMB_NAME, "");
  if (bombName.empty()) {
    // Defused before the interruption.
    stopCloseWordItem();
    needFindModItem.Reset();
    return;
  }
  for (auto* it : liveSearchItems())
    if (it->itemName == bombName) {
      needFindModItem = platform::MakeHandle(it);
      double left = p.HasKey(KEY_BOMB_SEC) ? p.GetFloat(KEY_BOMB_SEC, 0) : mClosingWordsTimerSec;
      if (!std::isfinite(left)) left = mClosingWordsTimerSec;
      closeWordSec = std::clamp(left, 0.0, static_cast<double>(std::max(mClosingWordsTimerSec, 0)));
      return;
    }
  // The saved bomb is not a wanted item: keep a wanted bomb with a full countdown rather
  // than one that goes off at once or sits on an item already found.
  platform::Log::Warn("[HOGameSceneManager] saved bomb " + bombName + " is not a wanted item; the bomb starts over");
  auto* bomb = needFindModItem.Get();
  if (!bomb || bomb->IsFounded) setupGameModificators();
  closeWordSec = mClosingWordsTimerSec;
}

}  // namespace korvix
