#pragma once
// The brain of one crime-scene picture. The root of every scene template carries one; for a
// level it takes over the game camera (attaching the pan/zoom controller), picks the level's
// wanted items by a name pattern built from mode, difficulty and layout, shuffles them into
// panel slots, chooses and runs the bomb countdown of a "bomb" level, turns taps into finds
// and mistakes, saves what is needed to resume an interrupted level and restores it, and
// offers hint and camera helpers. Score, time and lives belong to the level controller,
// which listens to the events raised here.
//
// One class, its jobs in rooms of their own: HOGameSceneManager.cpp (life cycle, choosing the
// level's items, starting, taps, removing found items), HOGameSceneBomb.cpp (the bomb
// countdown), HOGameSceneResume.cpp (saving and restoring an interrupted level) and
// HOGameSceneHints.cpp (hint and camera helpers).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Holds.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"

namespace platform {
class Prefs;
}

namespace korvix {

class HOGameSceneManager : public platform::ComponentT<HOGameSceneManager> {
 public:
  using ItemH = platform::Handle<HOGameHiddenItem>;

  struct TopWrongElement {
    std::string Name;
    int32_t WrongCounter = 0;
    bool Founded = false;
  };

  // Preference keys of the interrupted level.
  static constexpr const char* KEY_ACTIVE_ITEM_NAMES = "korvix_seekwell_active_item_names";
  static constexpr const char* KEY_ACTIVE_ITEM_INDEXES = "korvix_seekwell_active_item_indexes";
  static constexpr const char* KEY_MODE_NAME = "korvix_seekwell_hogmodename";
  static constexpr const char* KEY_BOMB_NAME = "korvix_seekwell_active_itembomb_name";
  static constexpr const char* KEY_BOMB_SEC_TOTAL = "korvix_seekwell_active_itembomb_sec_total";
  static constexpr const char* KEY_BOMB_SEC = "korvix_seekwell_active_itembomb_sec";
  static constexpr const char* KEY_ITEM_NAMES_ON_START = "korvix_seekwell_active_item_names_on_start";
  // Where the view was: the camera's position in the scene and its zoom (1 widest, 2 closest).
  static constexpr const char* KEY_CAM_X = "korvix_seekwell_cam_x";        // float
  static constexpr const char* KEY_CAM_Y = "korvix_seekwell_cam_y";        // float
  static constexpr const char* KEY_CAM_ZOOM = "korvix_seekwell_cam_zoom";  // float
  static constexpr double kBombTickSeconds = 0.05;
  static constexpr const char* kCountdownTaskName = "closeWordProcess";

  // --- Scene data (filled from the bundle) ---
  platform::Handle<platform::Camera> hogCamera;
  int32_t SceneWidth = 512, SceneHeight = 512;
  std::vector<ItemH> hiddenItems;
  platform::Handle<HOGameBackground> backgroundItem;
  std::vector<platform::Handle<HOGamePassiveItem>> passiveItems;
  std::vector<platform::Handle<HOGameHiddenItemPatch>> patchItems;
  std::vector<ItemH> activeInSessionItems;

  // The same scene data as node links, as a scene bundle gives it: turned into the lists above
  // when the scene copy wakes up (the components of the other nodes exist by then).
  struct SceneNodes {
    std::vector<platform::Handle<platform::GameObject>> hidden, passive, patch;
    platform::Handle<platform::GameObject> background;
    bool pending = false;
  } sceneNodes;
  void ResolveSceneNodes();

  // --- Run-time state ---
  std::string mCurModeName;
  int32_t mCurDiff = 0, mCurLayout = 0;
  int32_t mClosingWordsTimerSec = 0;
  int32_t mBombIndx = -1;
  platform::Handle<HOGameCam> hoGameCam;
  std::vector<ItemH> activeItemsInSearch;
  std::vector<ItemH> activeItemsAtStart;
  std::vector<ItemH> hintItems;
  std::vector<TopWrongElement> mTopWrongElemsList;
  ItemH needFindModItem;
  ItemH selectedItem1;
  ItemH hintItem1;
  platform::Vec2 leftUIItemsRect{0, 0}, rightUIItemsRect{0, 0};
  double closeWordSec = 0;
  double closeSecTotalDur = 0;
  bool mRestored = false;

  // --- Class-wide state ---
  static platform::Handle<HOGameSceneManager> Instance;
  // Taps and gestures reach the scene, and the bomb counts down, while nobody holds this:
  // the level controller holds it whenever its level is not in play, a flow holds it while
  // its screen covers the scene (canInput.Describe() names them).
  static platform::Gate canInput;
  static ItemH TutorialItem;
  static platform::Handle<platform::Camera> HogCamera;
  static bool CanInput() { return static_cast<bool>(canInput); }
  // Forgets the class-wide state (for tests and a fresh game).
  static void ResetStatics();

  // --- Events ---
  platform::Event<std::vector<HOGameHiddenItem*>> OnItemFindedEvent;
  platform::Event<> OnMistakeClickEvent;
  platform::Event<HOGameHiddenItem*> OnItemCloseWordStartEvent;
  platform::Event<HOGameHiddenItem*, float> OnItemCloseWordProgressEvent;
  platform::Event<std::vector<HOGameHiddenItem*>> OnItemCloseWordCompleteEvent;
  platform::Event<HOGameHiddenItem*> OnNeedShowNightEffectEvent;
  platform::Event<> OnCamPosChangedEvent;

  // --- Properties ---
  platform::Camera* HogCam() const { return hogCamera.Get(); }
  float CameraOrtoSize() const;
  float CameraZoomValue() const;
  platform::Vec2 SceneResolution() const {
    return {static_cast<float>(SceneWidth), static_cast<float>(SceneHeight)};
  }
  const std::vector<ItemH>& HiddenItems() const { return hiddenItems; }
  int ActiveItemsCnt() const;
  bool ExistsItemsToSearch() const { return ActiveItemsCnt() > 0; }
  const std::vector<ItemH>& ActiveItemsInSearch() const { return activeItemsInSearch; }
  const std::vector<ItemH>& ActiveItemsAtStart() const { return activeItemsAtStart; }
  // The live items of ActiveItemsAtStart, in order (what the items panel is filled with).
  std::vector<HOGameHiddenItem*> ActiveItemsAtStartArray() const;
  std::vector<TopWrongElement> TopWrongItemsList() const;
  const std::string& CurModeName() const { return mCurModeName; }
  HOGameHiddenItem* BombItem() const { return needFindModItem.Get(); }
  bool CountdownRunning() const { return IsTaskRunning(kCountdownTaskName); }

  // --- A level ---
  void InitForGame(const std::string& curModeName, int32_t diff, int32_t layout, int32_t closedWordsTimerSecs,
                   int32_t bombIndx, bool needRestore, platform::Camera* usecam, const std::string& tutorialItemName);
  void StartGame(bool needRestore);
  void ContinueGame();
  void RemoveFindedItems(const std::vector<HOGameHiddenItem*>& items);
  void DeactivateClosedWordsMode();
  void SaveData();
  void SaveStartData();
  // Writes what SaveData saves without committing it, so that a caller can commit it together
  // with the store's own keys (one transaction: a kill never keeps half of a find).
  void WriteProgress();
  // Whether the last InitForGame with needRestore brought the interrupted level back; false
  // when nothing fitting was saved and the level started afresh (logged once).
  bool Restored() const { return mRestored; }
  // Wanted items of the level found so far (before the interruption too).
  int FoundCount() const;
  // Shows the view saved with the interrupted level (once the camera controller has started;
  // the view stays inside the picture). Nothing when no view was saved.
  void RestoreCamera();

  // The name pattern of a level's items ("_item01_diff2_layout_1", "_silhouette_2_1").
  static std::string NeedFormat(const std::string& modeName, int32_t diff, int32_t layout);
  // Whether a scene object's name (any case) carries the pattern, not followed by a digit
  // (so layout 1 does not pick layout 10's items).
  static bool NameMatchesPattern(const std::string& objectName, const std::string& pattern);

  // --- Hints ---
  HOGameHiddenItem* FindItemContainName(const std::string& name) const;
  HOGameHiddenItem* FindRandomItem() const;
  HOGameHiddenItem* GetRandomItem() const { return FindRandomItem(); }
  HOGameHiddenItem* FindAndShakeAnimItemContainName(const std::string& name);
  void FindAndShakeAnimItem(HOGameHiddenItem* item);
  HOGameHiddenItem* ShakeRandomItem();
  HOGameHiddenItem* SearchRandomItem() { return ShakeRandomItem(); }
  HOGameHiddenItem* FindAndShakeRandomItem() { return ShakeRandomItem(); }
  std::vector<HOGameHiddenItem*> GetHintItems();
  platform::SpritePtr GetImageForHint(HOGameHiddenItem* item) const;

  // --- Camera helpers ---
  void ZoomOutCam(std::function<void()> callback);
  void ZoomOutAndMoveCam(platform::Vec3 localPos, float duration, std::function<void()> callback);
  void SetCamLeftPos();

  void SetBlockedRects(platform::Vec2 left, platform::Vec2 right) {
    leftUIItemsRect = left;
    rightUIItemsRect = right;
  }

  // --- Scene data setters ---
  void SetHiddenItems(std::vector<ItemH> items) { hiddenItems = std::move(items); }
  void SetHiddenPatchItems(std::vector<platform::Handle<HOGameHiddenItemPatch>> items) { patchItems = std::move(items); }
  void SetPassiveItems(std::vector<platform::Handle<HOGamePassiveItem>> items) { passiveItems = std::move(items); }
  void SetBackground(platform::Handle<HOGameBackground> bg) { backgroundItem = std::move(bg); }
  void SetSceneSize(int32_t w, int32_t h);

  // --- Taps (public so that tools and tests can drive them as the items do) ---
  void onItemClick(HOGameHiddenItem* item);
  void onBackgroundClick();
  void onMistakeClick();

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void initCameraSizeAndPos();
  void setupGameModificators();
  void updateGameModificators();
  void restoreData();
  bool restoreMatchesLevel(const std::vector<std::string>& names, const std::vector<std::string>& onStart) const;
  // Whether the saved view (when there is one) is a view of a picture: finite, zoom 1..2.
  bool savedCameraFits() const;
  void startCloseWordItem();
  void continueCloseWordItem();
  void resetCloseWordItem();
  void stopCloseWordItem();
  platform::Task closeWordProcess();
  bool gestureInProgress() const;
  void makeFoundBeforeInterruption(HOGameHiddenItem* item);
  void shake(HOGameHiddenItem* item);
  void writeProgress(platform::Prefs& prefs);
  std::vector<HOGameHiddenItem*> liveSearchItems() const;
  static platform::Prefs& prefs();
};

}  // namespace korvix
