#include "scene/HOGameSceneManager.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/CoreRandom.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/Text.h"
#include "scene/TapTargets.h"

namespace korvix {

using platform::Vec2;
using platform::Vec3;

platform::Handle<HOGameSceneManager> HOGameSceneManager::Instance;
platform::Gate HOGameSceneManager::canInput{"scene input"};
HOGameSceneManager::ItemH HOGameSceneManager::TutorialItem;
platform::Handle<platform::Camera> HOGameSceneManager::HogCamera;

namespace {

using platform::Lower;

}  // namespace

void HOGameSceneManager::ResetStatics() {
  Instance.Reset();
  canInput.Clear("fresh game");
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

  // The game's camera takes the place of the scene's own one.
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
  // The wanted items' grown tap areas (when the player asks for them) and their debug overlay.
  if (!gameObject()->GetComponent<TapTargetGrower>()) gameObject()->AddComponent<TapTargetGrower>();
  if (!gameObject()->GetComponent<HitAreaOverlay>()) gameObject()->AddComponent<HitAreaOverlay>();

  // The level's mode, difficulty, layout, countdown and bomb slot.
  mCurModeName = curModeName;
  mCurDiff = diff;
  mCurLayout = layout;
  mClosingWordsTimerSec = closedWordsTimerSecs;
  mBombIndx = bombIndx;

  // One shared plain material for every sprite of the picture. Scenery and patches never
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

  // A tap on the background is a miss.
  if (auto* bg = backgroundItem.Get())
    bg->OnPointerDownEvent.Add(this, [this] { onBackgroundClick(); });
  else
    platform::Log::Warn("[HOGameSceneManager] the scene has no background: taps beside the items count for nothing");

  // The level's items: objects whose name carries the pattern. An item listed twice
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

  // Uniform shuffle with the game's generator.
  std::vector<HOGameHiddenItem*> shuffled;
  while (!candidates.empty()) {
    int k = RandomRange(0, static_cast<int>(candidates.size()));
    if (k < 0 || k >= static_cast<int>(candidates.size())) k = 0;
    shuffled.push_back(candidates[static_cast<size_t>(k)]);
    candidates.erase(candidates.begin() + k);
  }

  // A second set-up of the same scene starts the level over instead of doubling it.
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

  // The chosen items become searchable in shuffled order, each knowing its panel slot; the
  // rest of the scene's items stay in the picture as scenery.
  for (size_t i = 0; i < activeInSessionItems.size(); ++i) {
    auto* it = activeInSessionItems[i].Get();
    it->EnableSearch();
    it->SearchIndx = static_cast<int32_t>(i);
    it->OnItemClickEvent.Add(this, [this](HOGameHiddenItem* item) { onItemClick(item); });
  }
  for (auto* it : leftOut) it->SetPassive();
  if (activeInSessionItems.empty())
    platform::Log::Warn("[HOGameSceneManager] no item of the scene carries " + needFormat + ": nothing to find");

  // The countdown starts full; a restore may put back what was left of it.
  setupGameModificators();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;

  // Either an interrupted level comes back, or this one is saved as it begins.
  if (needRestore)
    restoreData();
  else
    SaveStartData();

  // The first level's tutorial item, matched by name regardless of case; one found before an
  // interruption has nothing left to be pointed at.
  if (!tutorialItemName.empty()) {
    TutorialItem.Reset();
    const std::string want = Lower(tutorialItemName);
    for (auto& h : activeInSessionItems)
      if (auto* it = h.Get(); it && !it->IsFounded && Lower(it->itemName) == want) {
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

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"HOGameSceneManager", &korvix::HOGameSceneManager::ResetStatics};
}  // namespace
