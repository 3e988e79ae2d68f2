#pragma once
// The lessons that some levels give when play starts.
//
// TutorialManager picks at most one per level from the level's record: the timer lesson (a
// pulse behind the timer label, every time a level asks for it), else the hint, silhouette or
// bomb lesson, which TutorialGameUI runs once per install: it holds the game (level timer,
// combo, bomb and the scene's input), puts the spotlight on what to learn about, points an
// arrow at it, explains it in a bubble and waits for the player: a tap on the hint button in
// the hint lesson (the same tap spends the lesson's free booster on a hint to the lesson's
// item), a tap on the continue button in the others.
//
// How the lessons keep the player's game sound:
//  - a lesson counts as shown only once the player has finished it: its "showed" key (and the
//    hint lesson's "activated" key) is written and saved at the player's tap, so a lesson
//    broken off (the level restarted from the pause screen or given up, the game closed) comes
//    back the next time its level starts;
//  - the hint lesson's free booster is given once per install (its own key), also when the
//    lesson has to be given again; a player left without any booster gets one again, so that
//    the lesson's tap always gives its hint;
//  - the silhouette lesson lights the slots that hold this level's silhouettes, not the middle
//    of the whole row (the slots fill from one end);
//  - a lesson that would point at nothing (no hint button, no items panel, no bomb cell on the
//    panel, no continue button) is not given and not marked as shown: it waits for a level
//    that has the piece;
//  - a lesson ends with its level: when the level leaves play (won, lost, restarted, unloaded)
//    the lesson's widgets go at once and its holds end, so nothing holds the game for ever;
//    the pause screen on top of a lesson leaves it waiting underneath;
//  - the hint button keeps its place on screen while the hint lesson lifts it above the
//    spotlight, and goes back under its own parent (at its old place among its siblings);
//  - during the silhouette and bomb lessons the hint button is locked, so that the H key does
//    not spend a booster behind the spotlight.
#include <cstdint>
#include <string>

#include "platform/Holds.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "rules/LevelHooks.h"
#include "util/BrixTools.h"

namespace platform {
class Button;
class Image;
class RectTransform;
}  // namespace platform

namespace korvix {

class BoosterHintBtn;
class ITimerTutor;
class TutorFocusControl;
class TutorArrow;
class TutorInfoText;
class TutorContinueBtn;
namespace ui {
class ItemsContainer;
}

class ITutorialGameUI {
 public:
  virtual ~ITutorialGameUI() = default;
  virtual void StartTutorHint(const std::string& hintItemName) = 0;
  virtual void StartTutorSilhouette() = 0;
  virtual void StartTutorBomb() = 0;
};

// Where the arrow, the bubble and the spotlight sit for each lesson, in canvas units from
// their target (the hint button, the items panel, the bomb's cell). The silhouette spotlight
// has its own offset for each screen shape, since the panel's slots spread with the width.
struct ShiftAddons {
  platform::Vec2 ShiftAddonArrowForHint{-96, 104};
  platform::Vec2 ShiftAddonArrowForSilhouette{0, 196};
  platform::Vec2 ShiftAddonArrowForBomb{0, 190};
  platform::Vec2 ShiftAddonInfoForHint{-330, 210};
  platform::Vec2 ShiftAddonInfoForSilhouette{0, 340};
  platform::Vec2 ShiftAddonInfoForBomb{0, 360};
  // Euler angles, degrees (only z turns a flat arrow).
  platform::Vec3 RotationArrowForHint{0, 0, -140};
  platform::Vec3 RotationArrowForSilhouette{0, 0, 0};
  platform::Vec3 RotationArrowForBomb{0, 0, 0};
  platform::Vec2 ShiftAddonFocusForSilhouette_4_X_3{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_3_X_2{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_16_X_10{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_5_X_3{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_17_X_10{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_16_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_18_5_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_19_5_X_10{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_18_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_18_7_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_19_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_19_3_X_9{0, 40};
  platform::Vec2 ShiftAddonFocusForSilhouette_19_5_X_9{0, 40};

  // The silhouette spotlight's offset for a screen shape; (0, 0) for None or an unknown one.
  platform::Vec2 FocusForSilhouette(brixtools::BrixTools::RatioTypes ratio) const;
};

class TutorialGameUI : public platform::ComponentT<TutorialGameUI>, public ITutorialGameUI {
 public:
  // Persisted (int): 1 once the player has finished the lesson.
  static constexpr const char* SAVEDATA_TUTOR_HINT_SHOWED = "savedata_tutor_hint_showed";
  static constexpr const char* SAVEDATA_TUTOR_SILHOUETTE_SHOWED = "savedata_tutor_silhouette_showed";
  static constexpr const char* SAVEDATA_TUTOR_BOMB_SHOWED = "savedata_tutor_bomb_showed";
  static constexpr const char* SAVEDATA_TUTOR_HINT_ACTIVATED = "savedata_tutor_hint_activated";
  // Persisted (int): 1 once the hint lesson has given its free booster.
  static constexpr const char* SAVEDATA_TUTOR_HINT_BOOSTER_GIVEN = "savedata_tutor_hint_booster_given";

  static constexpr float kHintFocusRadius = 4.f;
  static constexpr float kSilhouetteFocusRadius = 14.f;  // times the screen's height / width
  static constexpr float kBombFocusRadius = 3.5f;
  static constexpr float kFocusOpenRadius = 20.f;
  static constexpr float kFocusClearRadius = 30.f;
  static constexpr double kReadSeconds = 3.0;  // before the continue button comes
  // The bomb's cell shows once its countdown has started: it is looked for this long.
  static constexpr double kBombCellWaitSeconds = 1.0;
  // A widget animation is waited for at most this long (real seconds).
  static constexpr double kWidgetWaitLimit = 2.0;

  enum class Lesson { None, Hint, Silhouette, Bomb };
  // Where the running lesson is (for the bot, the tests and the log).
  enum class Step { Idle, Opening, WaitsForHintTap, Reading, WaitsForContinue, Closing };

  // --- References of the level screen ---
  platform::Handle<platform::Image> FaderImg;  // the lesson's shield against stray taps
  platform::Handle<TutorFocusControl> focusControl;
  platform::Handle<TutorArrow> arrow;
  platform::Handle<TutorInfoText> infoText;
  platform::Handle<BoosterHintBtn> boosterBtnHint;
  platform::Handle<TutorContinueBtn> continueBtn;
  platform::Handle<ui::ItemsContainer> itemsContainer;
  platform::Handle<platform::GameObject> liftedLayer;  // above the spotlight: the lifted hint button
  ShiftAddons shiftAddons;

  template <class T>
  void SetupDI(T* levelController) {
    mLevelController = platform::MakeHandle(levelController);
  }

  void StartTutorHint(const std::string& hintItemName) override;
  void StartTutorSilhouette() override;
  void StartTutorBomb() override;

  Lesson Running() const { return mLesson; }
  Step CurrentStep() const { return mStep; }
  // The button the running lesson waits for (the hint button or the continue button), or
  // nullptr while it waits for none.
  platform::Button* AwaitedButton() const;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  struct LessonScope;
  static constexpr const char* kLessonTask = "lesson";

  platform::Task tutorHint(std::string hintItemName);
  platform::Task tutorSilhouette();
  platform::Task tutorBomb(platform::Handle<platform::GameObject> bombCell);
  platform::Task explainAndContinue(Lesson lesson, platform::Vec2 pos, platform::Vec2 focusPos, float radius,
                                    platform::Vec2 arrowShift, platform::Vec3 arrowRotation, platform::Vec2 infoShift,
                                    std::string textKey, std::string showedKey);
  platform::Task showFocus(platform::Vec2 pos, float radius);
  platform::Task hideTutorFocus();
  bool begin(Lesson lesson, const char* showedKey);
  bool levelInPlay() const;
  void markDone(const char* showedKey, bool hintActivated);
  // A point of an object's rectangle (its centre) in the lesson layer's coordinates.
  platform::Vec2 screenPosInLayer(platform::GameObject* o) const;
  platform::Vec2 layerSize() const;
  // The middle of the panel's slots that hold items (the panel's middle when none does).
  platform::Vec2 silhouettesInLayer() const;
  void liftHintButton();
  void dropHintButton();
  void hideWidgetsNow();

  platform::Handle<ILevelController_Tutorial> mLevelController;
  Lesson mLesson = Lesson::None;
  Step mStep = Step::Idle;
  // The hint button's place while the hint lesson lifts it.
  platform::Handle<platform::GameObject> mHintParent;
  int mHintSibling = -1;
  bool mHintLocked = false;
};

class TutorialManager : public platform::ComponentT<TutorialManager>, public ITutorialManager {
 public:
  template <class U, class T>
  void SetupDI(U* gameUITutor, T* timerTutor) {
    mGameUITutor = platform::MakeHandle(gameUITutor);
    mTimerTutor = platform::MakeHandle(timerTutor);
  }
  void StartTutor() override;

 private:
  platform::Handle<ITutorialGameUI> mGameUITutor;
  platform::Handle<ITimerTutor> mTimerTutor;
};

}  // namespace korvix
