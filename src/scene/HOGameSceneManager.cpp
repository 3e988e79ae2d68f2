#include "scene/HOGameSceneManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "core/CoreRandom.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Vec2;
using platform::Vec3;

platform::Handle<HOGameSceneManager> HOGameSceneManager::Instance;
bool HOGameSceneManager::canInput = false;
HOGameSceneManager::ItemH HOGameSceneManager::TutorialItem;
platform::Handle<platform::Camera> HOGameSceneManager::HogCamera;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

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

void HOGameSceneManager::ResetStatics() {
  Instance.Reset();
  canInput = false;
  TutorialItem.Reset();
  HogCamera.Reset();
  HOGameHiddenItem::lastDownClickedItem.Reset();
}

platform::Prefs& HOGameSceneManager::prefs() {
  if (auto* services = platform::Services::Get()) return services->prefs();
  // Without the services of a run (tools) the level state lives in memory only.
  static platform::Prefs memoryOnly("");
  return memoryOnly;
}

// --- Lifecycle -----------------------------------------------------------------------------

void HOGameSceneManager::ResolveSceneNodes() {
  if (!sceneNodes.pending) return;
  sceneNodes.pending = false;
  auto nodeName = [](const platform::Handle<platform::GameObject>& o) { return o ? o->Name() : std::string("?"); };
  for (auto& o : sceneNodes.hidden) {
    auto* it = o ? o->GetComponent<HOGameHiddenItem>() : nullptr;
    if (it)
      hiddenItems.push_back(platform::MakeHandle(it));
    else
      platform::Log::Warn("[HOGameSceneManager] hidden item node " + nodeName(o) + " has no HOGameHiddenItem; skipped");
  }
  for (auto& o : sceneNodes.passive)
    if (auto* it = o ? o->GetComponent<HOGamePassiveItem>() : nullptr) passiveItems.push_back(platform::MakeHandle(it));
  for (auto& o : sceneNodes.patch)
    if (auto* it = o ? o->GetComponent<HOGameHiddenItemPatch>() : nullptr) patchItems.push_back(platform::MakeHandle(it));
  if (auto* bg = sceneNodes.background ? sceneNodes.background->GetComponent<HOGameBackground>() : nullptr)
    backgroundItem = platform::MakeHandle(bg);
  else if (sceneNodes.background)
    platform::Log::Warn("[HOGameSceneManager] background node " + nodeName(sceneNodes.background) +
                        " has no HOGameBackground");
  sceneNodes = {};
}

void HOGameSceneManager::Awake() {
  ResolveSceneNodes();
  Instance = platform::MakeHandle(this);
  HogCamera = hogCamera;
}

void HOGameSceneManager::OnDestroy() {
  if (auto* bg = backgroundItem.Get()) bg->OnPointerDownEvent.Remove(this);
  HOGameCam::OnCamPosChangedEvent.Remove(this);
  for (auto& h : hiddenItems)
    if (auto* it = h.Get()) it->OnItemClickEvent.Remove(this);
  // The pan/zoom controller belongs to this scene, even though it sits on the game's camera:
  // left behind it would keep moving the camera for a scene that is gone.
  if (auto* cam = hoGameCam.Get()) {
    cam->Kill();
    if (cam->gameObject() && cam->gameObject()->world()) cam->gameObject()->world()->Destroy(cam);
  }
  if (Instance.Raw() == this) {
    Instance.Reset();
    HogCamera.Reset();
    TutorialItem.Reset();
  }
  hintItems.clear();
  activeItemsInSearch.clear();
  activeItemsAtStart.clear();
  mTopWrongElemsList.clear();
  activeInSessionItems.clear();
  patchItems.clear();
  passiveItems.clear();
  hiddenItems.clear();
  backgroundItem.Reset();
  needFindModItem.Reset();
  selectedItem1.Reset();
  hintItem1.Reset();
  hoGameCam.Reset();
}

void HOGameSceneManager::RemapReferences(const platform::CloneMap& m) {
  m.Remap(hogCamera);
  m.Remap(hiddenItems);
  m.Remap(backgroundItem);
  m.Remap(passiveItems);
  m.Remap(patchItems);
  m.Remap(activeInSessionItems);
  m.Remap(sceneNodes.hidden);
  m.Remap(sceneNodes.passive);
  m.Remap(sceneNodes.patch);
  m.Remap(sceneNodes.background);
}

// --- Properties ----------------------------------------------------------------------------

float HOGameSceneManager::CameraOrtoSize() const {
  auto* cam = hogCamera.Get();
  return cam ? cam->orthographicSize : SceneHeight * 0.5f;
}

float HOGameSceneManager::CameraZoomValue() const {
  auto* cam = hoGameCam.Get();
  return cam ? cam->CurZoom() : 1.f;
}

int HOGameSceneManager::ActiveItemsCnt() const {
  int n = 0;
  for (auto& h : activeInSessionItems)
    if (auto* it = h.Get(); it && !it->IsFounded) ++n;
  return n;
}

std::vector<HOGameHiddenItem*> HOGameSceneManager::ActiveItemsAtStartArray() const {
  std::vector<HOGameHiddenItem*> out;
  for (auto& h : activeItemsAtStart)
    if (auto* it = h.Get()) out.push_back(it);
  return out;
}

std::vector<HOGameSceneManager::TopWrongElement> HOGameSceneManager::TopWrongItemsList() const {
  std::vector<TopWrongElement> out;
  for (auto& e : mTopWrongElemsList)
    if (e.WrongCounter > 0) out.push_back(e);
  std::stable_sort(out.begin(), out.end(),
                   [](const TopWrongElement& a, const TopWrongElement& b) { return a.WrongCounter > b.WrongCounter; });
  return out;
}

std::vector<HOGameHiddenItem*> HOGameSceneManager::liveSearchItems() const {
  std::vector<HOGameHiddenItem*> out;
  for (auto& h : activeItemsInSearch)
    if (auto* it = h.Get(); it && !it->IsFounded) out.push_back(it);
  return out;
}

// --- Choosing the level's items ------------------------------------------------------------

std::string HOGameSceneManager::NeedFormat(const std::string& modeName, int32_t diff, int32_t layout) {
  if (modeName == "silhouette") return "_silhouette_" + std::to_string(diff) + "_" + std::to_string(layout);
  return "_item01_diff" + std::to_string(diff) + "_layout_" + std::to_string(layout);
}

bool HOGameSceneManager::NameMatchesPattern(const std::string& objectName, const std::string& pattern) {
  if (pattern.empty()) return false;
  const std::string name = Lower(objectName);
  for (size_t at = name.find(pattern); at != std::string::npos; at = name.find(pattern, at + 1)) {
    size_t end = at + pattern.size();
    if (end == name.size() || !std::isdigit(static_cast<unsigned char>(name[end]))) return true;
  }
  return false;
}

void HOGameSceneManager::InitForGame(const std::string& curModeName, int32_t diff, int32_t layout,
                                     int32_t closedWordsTimerSecs, int32_t bombIndx, bool needRestore,
                                     platform::Camera* usecam, const std::string& tutorialItemName) {
  platform::World* world = gameObject()->world();

  // 1. The game's camera takes the place of the scene's own one.
  platform::Camera* own = hogCamera.Get();
  if (usecam) {
    Vec3 pos;
    if (own) {
      pos = own->gameObject()->Position();
    } else {
      Vec3 root = gameObject()->Position();
      pos = {root.x + SceneWidth * 0.5f, root.y + SceneHeight * 0.5f, usecam->gameObject()->Position().z};
    }
    usecam->gameObject()->SetPosition(pos);
    if (own && own != usecam && world) {
      if (own->gameObject() == gameObject())
        world->DestroyImmediate(own);
      else
        world->DestroyImmediate(own->gameObject());
    }
    hogCamera = platform::MakeHandle(usecam);
  } else if (!own) {
    platform::Log::Warn("[HOGameSceneManager] no camera given and the scene has none: the view cannot pan or zoom");
  }
  HogCamera = hogCamera;
  if (auto* cam = hogCamera.Get()) {
    // A controller left on the camera by an earlier scene would fight this one.
    for (auto* old : cam->gameObject()->GetComponents<HOGameCam>()) world->DestroyImmediate(old);
    hoGameCam = platform::MakeHandle(cam->gameObject()->AddComponent<HOGameCam>());
  }
  HOGameCam::OnCamPosChangedEvent.Add(this, [this] { OnCamPosChangedEvent.Invoke(); });

  // 2.
  mCurModeName = curModeName;
  mCurDiff = diff;
  mCurLayout = layout;
  mClosingWordsTimerSec = closedWordsTimerSecs;
  mBombIndx = bombIndx;

  // 3. One shared plain material for every sprite of the picture. Scenery and patches never
  // take a press, so that taps on them reach the background.
  const platform::SpriteMaterial defMat = platform::SpriteMaterial::Plain();
  if (auto* bg = backgroundItem.Get()) bg->SetMaterials(defMat);
  for (auto& h : hiddenItems)
    if (auto* it = h.Get()) {
      it->LowerName();
      it->SetMaterials(defMat);
    }
  for (auto& h : passiveItems)
    if (auto* it = h.Get()) {
      it->SetMaterials(defMat);
      if (auto* c = it->Collider()) c->SetEnabled(false);
    }
  for (auto& h : patchItems)
    if (auto* it = h.Get()) {
      it->SetMaterials(defMat);
      if (auto* c = it->Collider()) c->SetEnabled(false);
    }

  // 4.
  if (auto* bg = backgroundItem.Get())
    bg->OnPointerDownEvent.Add(this, [this] { onBackgroundClick(); });
  else
    platform::Log::Warn("[HOGameSceneManager] the scene has no background: taps beside the items count for nothing");

  // 5.-6. The level's items: objects whose name carries the pattern. An item listed twice
  // in the scene data is taken once.
  const std::string needFormat = NeedFormat(mCurModeName, diff, layout);
  platform::Log::Info("needFormat:" + needFormat);
  std::vector<HOGameHiddenItem*> candidates, leftOut;
  std::set<const HOGameHiddenItem*> seen;
  for (auto& h : hiddenItems) {
    auto* it = h.Get();
    if (!it || !seen.insert(it).second) continue;
    (NameMatchesPattern(it->gameObject()->Name(), needFormat) ? candidates : leftOut).push_back(it);
  }

  // 7. Uniform shuffle with the game's generator.
  std::vector<HOGameHiddenItem*> shuffled;
  while (!candidates.empty()) {
    int k = RandomRange(0, static_cast<int>(candidates.size()));
    if (k < 0 || k >= static_cast<int>(candidates.size())) k = 0;
    shuffled.push_back(candidates[static_cast<size_t>(k)]);
    candidates.erase(candidates.begin() + k);
  }

  // 8. A second set-up of the same scene starts the level over instead of doubling it.
  activeInSessionItems.clear();
  activeItemsInSearch.clear();
  activeItemsAtStart.clear();
  hintItems.clear();
  for (auto* it : shuffled) {
    auto h = platform::MakeHandle(it);
    activeInSessionItems.push_back(h);
    activeItemsInSearch.push_back(h);
    activeItemsAtStart.push_back(h);
  }

  // 9.-10.
  for (size_t i = 0; i < activeInSessionItems.size(); ++i) {
    auto* it = activeInSessionItems[i].Get();
    it->EnableSearch();
    it->SearchIndx = static_cast<int32_t>(i);
    it->OnItemClickEvent.Add(this, [this](HOGameHiddenItem* item) { onItemClick(item); });
  }
  for (auto* it : leftOut) it->SetPassive();
  if (activeInSessionItems.empty())
    platform::Log::Warn("[HOGameSceneManager] no item of the scene carries " + needFormat + ": nothing to find");

  // 11. The countdown starts full; a restore may put back what was left of it.
  setupGameModificators();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;

  // 12.
  if (needRestore)
    restoreData();
  else
    SaveStartData();

  // 13.
  if (!tutorialItemName.empty()) {
    TutorialItem.Reset();
    const std::string want = Lower(tutorialItemName);
    for (auto& h : activeInSessionItems)
      if (auto* it = h.Get(); it && Lower(it->itemName) == want) {
        TutorialItem = h;
        break;
      }
  }
}

void HOGameSceneManager::setupGameModificators() {
  needFindModItem.Reset();
  if (mCurModeName != "bomb") return;
  std::vector<HOGameHiddenItem*> cands;
  for (auto* it : liveSearchItems())
    if (!it->IsClosed() && it->SearchIndx != 2) cands.push_back(it);
  if (cands.empty()) {
    platform::Log::Warn("[HOGameSceneManager] bomb level without a bomb candidate: played without a bomb");
    return;
  }
  int idx = mBombIndx;
  const int n = static_cast<int>(cands.size());
  if (idx != -1 && (idx < 0 || idx >= n)) {
    platform::Log::Warn("[HOGameSceneManager] bomb index " + std::to_string(idx) + " is beyond the " +
                        std::to_string(n) + " candidates; choosing at random");
    idx = -1;
  }
  if (idx == -1) idx = RandomRange(0, n);
  if (idx < 0 || idx >= n) idx = 0;
  needFindModItem = platform::MakeHandle(cands[static_cast<size_t>(idx)]);
}

void HOGameSceneManager::updateGameModificators() {
  auto* bomb = needFindModItem.Get();
  bool inSearch = false;
  for (auto& h : activeItemsInSearch)
    if (bomb && h.Get() == bomb) inSearch = true;
  if (!inSearch) needFindModItem.Reset();
}

// --- Starting and the bomb countdown -------------------------------------------------------

void HOGameSceneManager::StartGame(bool needRestore) {
  mTopWrongElemsList.clear();
  for (auto& h : activeInSessionItems)
    if (auto* it = h.Get()) mTopWrongElemsList.push_back({it->itemName, 0, false});
  if (mCurModeName == "bomb") {
    if (needRestore)
      continueCloseWordItem();
    else
      startCloseWordItem();
  }
}

void HOGameSceneManager::ContinueGame() {
  if (mCurModeName == "bomb") continueCloseWordItem();
}

void HOGameSceneManager::DeactivateClosedWordsMode() {
  mCurModeName = "standart";
  stopCloseWordItem();
}

void HOGameSceneManager::startCloseWordItem() {
  stopCloseWordItem();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;
  StartTask(closeWordProcess(), kCountdownTaskName);
}

void HOGameSceneManager::continueCloseWordItem() {
  stopCloseWordItem();
  closeSecTotalDur = mClosingWordsTimerSec;
  StartTask(closeWordProcess(), kCountdownTaskName);
}

void HOGameSceneManager::resetCloseWordItem() {
  stopCloseWordItem();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;
}

void HOGameSceneManager::stopCloseWordItem() { StopTask(kCountdownTaskName); }

platform::Task HOGameSceneManager::closeWordProcess() {
  if (!needFindModItem) co_return;
  OnItemCloseWordStartEvent.Invoke(needFindModItem.Get());
  while (true) {
    if (!canInput) {
      auto inputBack = platform::Until([] { return HOGameSceneManager::canInput; });
      co_await inputBack;
    }
    // A tick ends on a frame boundary, so it can last longer than 0.05 s at a low frame rate:
    // take off the real time that passed, so the bomb keeps to real seconds at any frame rate.
    const double tickStart = app().RealTime();
    auto tick = platform::WaitRealtime(kBombTickSeconds);
    co_await tick;
    const double elapsed = app().RealTime() - tickStart;
    closeWordSec -= std::isfinite(elapsed) && elapsed > kBombTickSeconds ? elapsed : kBombTickSeconds;
    // A bomb that was found (even while it still flies to the panel) is defused.
    HOGameHiddenItem* bomb = needFindModItem.Get();
    if (!bomb || bomb->IsFounded) co_return;
    double p = closeSecTotalDur > 0 ? (closeSecTotalDur - closeWordSec) / (closeSecTotalDur / 100.0) : 100.0;
    p = std::clamp(std::isfinite(p) ? p : 100.0, 0.0, 100.0);
    OnItemCloseWordProgressEvent.Invoke(bomb, static_cast<float>(p));
    // Twenty subtractions of 0.05 leave a rounding crumb: it must not cost a whole extra tick.
    if (closeWordSec <= 1e-9) {
      bomb = needFindModItem.Get();
      if (bomb) std::erase_if(hintItems, [bomb](const ItemH& h) { return h.Get() == bomb; });
      std::vector<HOGameHiddenItem*> arr;
      if (bomb) arr.push_back(bomb);
      OnItemCloseWordCompleteEvent.Invoke(arr);
      needFindModItem.Reset();
      co_return;
    }
  }
}

// --- Taps ----------------------------------------------------------------------------------

bool HOGameSceneManager::gestureInProgress() const {
  auto* cam = hoGameCam.Get();
  return cam && (cam->moveCnt > 0 || cam->NowInZoom());
}

void HOGameSceneManager::onItemClick(HOGameHiddenItem* item) {
  if (!canInput && !TutorialItem) return;
  if (!item) return;
  // A second finger released on the same item, or a late release, must not find it twice.
  if (item->IsFounded) return;
  bool inLevel = false;
  for (auto& h : activeInSessionItems)
    if (h.Get() == item) inLevel = true;
  if (!inLevel) return;
  if (item->IsClosed()) {
    onMistakeClick();
    return;
  }
  selectedItem1 = platform::MakeHandle(item);
  item->DisableSearch();
  item->IsFounded = true;
  item->HidePatchImage();
  std::erase_if(hintItems, [item](const ItemH& h) { return h.Get() == item; });
  for (auto& e : mTopWrongElemsList)
    if (e.Name == item->itemName) {
      e.Founded = true;
      break;
    }
  std::vector<HOGameHiddenItem*> found{item};
  OnItemFindedEvent.Invoke(found);
}

void HOGameSceneManager::onBackgroundClick() {
  if (!canInput || gestureInProgress()) return;
  auto* bg = backgroundItem.Get();
  if (!bg) return;
  const Vec2 p = bg->LastReleasePosition();
  const float screenW = static_cast<float>(app().renderer().Width());
  const bool leftBlocked = p.x < leftUIItemsRect.x && p.y < leftUIItemsRect.y;
  const bool rightBlocked = p.x > screenW - rightUIItemsRect.x && p.y < rightUIItemsRect.y;
  if (leftBlocked || rightBlocked) return;
  onMistakeClick();
}

void HOGameSceneManager::onMistakeClick() {
  if (!canInput || gestureInProgress()) return;
  const auto& touches = app().input().Touches();
  if (touches.empty()) return;
  if (auto* cam = hogCamera.Get()) {
    Vec3 v = cam->ScreenToViewportPoint(Vec3(touches[0].position));
    if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return;
  }
  for (auto& e : mTopWrongElemsList)
    if (!e.Founded) ++e.WrongCounter;
  OnMistakeClickEvent.Invoke();
}

// --- Removing found items ------------------------------------------------------------------

void HOGameSceneManager::RemoveFindedItems(const std::vector<HOGameHiddenItem*>& items) {
  bool hadBomb = false;
  for (auto* raw : items) {
    // The caller may hand back an item that is already gone.
    bool alive = false;
    for (auto& h : activeInSessionItems)
      if (h.Get() == raw) alive = true;
    for (auto& h : activeItemsInSearch)
      if (h.Get() == raw) alive = true;
    if (!alive || !raw) continue;
    if (needFindModItem.Get() == raw) hadBomb = true;
    auto same = [raw](const ItemH& h) { return h.Get() == raw || !h; };
    std::erase_if(activeInSessionItems, same);
    std::erase_if(activeItemsInSearch, same);
    std::erase_if(hintItems, same);
    if (auto* w = raw->gameObject()->world()) w->DestroyImmediate(raw->gameObject());
  }
  if (hadBomb) updateGameModificators();
}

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

void HOGameSceneManager::makeFoundBeforeInterruption(HOGameHiddenItem* it) {
  it->SetPassive();
  it->DisableSearch();
  it->HidePatchImage();
  it->IsFounded = true;
  it->gameObject()->SetActive(false);
}

void HOGameSceneManager::restoreData() {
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
  if (!restoreMatchesLevel(names, onStart)) {
    platform::Log::Warn("[HOGameSceneManager] the saved level state (" + namesText + " / " + onStartText +
                        ") does not match this scene's items: the level starts afresh");
    SaveStartData();
    return;
  }

  // 2. Slots as the level began.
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

  // 3. Items still wanted. A name list that is present but empty means every item had been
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

  // 4. The bomb.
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

// --- Hints ---------------------------------------------------------------------------------

HOGameHiddenItem* HOGameSceneManager::FindItemContainName(const std::string& name) const {
  for (auto* it : liveSearchItems())
    if (it->itemName == name) return it;
  return nullptr;
}

HOGameHiddenItem* HOGameSceneManager::FindRandomItem() const {
  auto live = liveSearchItems();
  if (live.empty()) return nullptr;
  int k = RandomRange(0, static_cast<int>(live.size()));
  if (k < 0 || k >= static_cast<int>(live.size())) k = 0;
  return live[static_cast<size_t>(k)];
}

HOGameHiddenItem* HOGameSceneManager::FindAndShakeAnimItemContainName(const std::string& name) {
  auto* it = FindItemContainName(name);
  if (it) shake(it);
  return it;
}

void HOGameSceneManager::FindAndShakeAnimItem(HOGameHiddenItem* item) {
  if (!item) return;
  app().tweens().KillAll(item->gameObject());
  shake(item);
}

HOGameHiddenItem* HOGameSceneManager::ShakeRandomItem() {
  auto* it = FindRandomItem();
  if (it) shake(it);
  return it;
}

void HOGameSceneManager::shake(HOGameHiddenItem* item) {
  // A shake that follows a running (or killed) one returns the item to where it rested
  // before the first, not to a point of the earlier shake.
  if (!item->mHasShakeRest) {
    item->mShakeRestPos = item->LocalPos();
    item->mHasShakeRest = true;
  }
  const Vec3 rest = item->mShakeRestPos;
  item->gameObject()->SetLocalPosition({rest.x, rest.y, 10});
  platform::Handle<platform::GameObject> patch = item->patchItemGO;
  if (auto* pg = patch.Get()) pg->SetActive(false);
  OnNeedShowNightEffectEvent.Invoke(item);
  ItemH h = platform::MakeHandle(item);
  item->ShakeAnim([h, patch, rest] {
    if (auto* pg = patch.Get()) pg->SetActive(true);
    if (auto* it = h.Get()) {
      it->gameObject()->SetLocalPosition(rest);
      it->mHasShakeRest = false;
    }
  });
}

std::vector<HOGameHiddenItem*> HOGameSceneManager::GetHintItems() {
  hintItem1 = hintItems.empty() ? ItemH{} : hintItems.front();
  std::vector<HOGameHiddenItem*> cands;
  for (auto* it : liveSearchItems())
    if (!it->IsClosed() && it != selectedItem1.Get()) cands.push_back(it);
  if (!cands.empty()) {
    int k = RandomRange(0, static_cast<int>(cands.size()));
    if (k < 0 || k >= static_cast<int>(cands.size())) k = 0;
    hintItem1 = platform::MakeHandle(cands[static_cast<size_t>(k)]);
  }
  std::vector<HOGameHiddenItem*> out;
  hintItems.clear();
  if (auto* h = hintItem1.Get()) {
    out.push_back(h);
    hintItems.push_back(hintItem1);
  }
  return out;
}

platform::SpritePtr HOGameSceneManager::GetImageForHint(HOGameHiddenItem* item) const {
  if (!item || item == selectedItem1.Get()) return nullptr;
  return item->GetSprite();
}

// --- Camera helpers ------------------------------------------------------------------------

void HOGameSceneManager::ZoomOutCam(std::function<void()> callback) {
  if (auto* cam = hoGameCam.Get()) return cam->ZoomOut(std::move(callback));
  // Without a controller there is nothing to animate; the caller still gets its answer (the
  // end of a level waits for it).
  if (callback) callback();
}

void HOGameSceneManager::ZoomOutAndMoveCam(Vec3 localPos, float duration, std::function<void()> callback) {
  if (auto* cam = hoGameCam.Get()) return cam->ZoomOutAndMoveToPos(localPos, duration, std::move(callback));
  if (callback) callback();
}

void HOGameSceneManager::SetCamLeftPos() {
  if (auto* cam = hoGameCam.Get()) cam->SetLeftPos();
}

void HOGameSceneManager::SetSceneSize(int32_t w, int32_t h) {
  SceneWidth = w;
  SceneHeight = h;
  initCameraSizeAndPos();
}

void HOGameSceneManager::initCameraSizeAndPos() {
  auto* cam = hogCamera.Get();
  if (!cam) return;
  cam->orthographicSize = SceneHeight * 0.5f;
  Vec3 p = cam->gameObject()->LocalPosition();
  cam->gameObject()->SetLocalPosition({SceneWidth * 0.5f, SceneHeight * 0.5f, p.z});
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"HOGameSceneManager", &korvix::HOGameSceneManager::ResetStatics};
}  // namespace
