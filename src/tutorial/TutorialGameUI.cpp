/*
 * Gives the short lessons on the hint button, the silhouettes and the bomb, choosing by the
 * level's difficulty settings. StartTutor picks a lesson, its start method checks that it can be
 * given, and a single named task then plays it: spotlight, arrow, bubble, and a wait for the
 * player's tap. While it plays, a scope object in the task's frame holds the timer and the input,
 * and its destructor puts the screen back. A lesson is recorded as shown only after the awaited
 * tap, so one cut short by the end of its level comes again.
 */
#include "tutorial/TutorialGameUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/TimerText.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"
#include "tutorial/TutorWidgets.h"

namespace korvix {

using platform::Log;
using platform::Vec2;
using GGD = GlobalGameData;
using Ratio = brixtools::BrixTools::RatioTypes;

namespace {

// Null without services. The lessons then run as if never shown, and nothing is recorded.
platform::Prefs* Prefs() {
  auto* s = platform::Services::Get();
  return s ? &s->prefs() : nullptr;
}

const char* LessonName(TutorialGameUI::Lesson l) {
  // There is no default case, so a compiler can warn when a new lesson is left out; None falls
  // through to the general name.
  switch (l) {
    case TutorialGameUI::Lesson::Hint: return "hint lesson";
    case TutorialGameUI::Lesson::Silhouette: return "silhouette lesson";
    case TutorialGameUI::Lesson::Bomb: return "bomb lesson";
    case TutorialGameUI::Lesson::None: break;
  }
  return "lesson";
}

}  // namespace

Vec2 ShiftAddons::FocusForSilhouette(Ratio ratio) const {
  // The offset moves only the spotlight, not the arrow or bubble. A ratio without an entry gets no
  // shift.
  switch (ratio) {
    case Ratio::RATIO_4_X_3: return ShiftAddonFocusForSilhouette_4_X_3;
    case Ratio::RATIO_3_X_2: return ShiftAddonFocusForSilhouette_3_X_2;
    case Ratio::RATIO_16_X_10: return ShiftAddonFocusForSilhouette_16_X_10;
    case Ratio::RATIO_5_X_3: return ShiftAddonFocusForSilhouette_5_X_3;
    case Ratio::RATIO_17_X_10: return ShiftAddonFocusForSilhouette_17_X_10;
    case Ratio::RATIO_16_X_9: return ShiftAddonFocusForSilhouette_16_X_9;
    case Ratio::RATIO_18_5_X_9: return ShiftAddonFocusForSilhouette_18_5_X_9;
    case Ratio::RATIO_19_5_X_10: return ShiftAddonFocusForSilhouette_19_5_X_10;
    case Ratio::RATIO_18_X_9: return ShiftAddonFocusForSilhouette_18_X_9;
    case Ratio::RATIO_18_7_X_9: return ShiftAddonFocusForSilhouette_18_7_X_9;
    case Ratio::RATIO_19_X_9: return ShiftAddonFocusForSilhouette_19_X_9;
    case Ratio::RATIO_19_3_X_9: return ShiftAddonFocusForSilhouette_19_3_X_9;
    case Ratio::RATIO_19_5_X_9: return ShiftAddonFocusForSilhouette_19_5_X_9;
    case Ratio::None: break;
  }
  return {0, 0};
}

// --- The manager --------------------------------------------------------------------------------

void TutorialManager::StartTutor() {
  if (!GGD::TutorEnabled()) return;
  const auto& diff = GGD::LevelDifficulty();
  if (!diff) return;
  // The timer lesson comes first and ends the choice even when its object is missing, so a level
  // that asks for several lessons gets one at most.
  if (diff->GetTutorTimer()) {
    if (auto* t = mTimerTutor.Get()) t->StartTutorAnim();
    return;
  }
  auto* ui = mGameUITutor.Get();
  if (!ui) return;
  // A level with more than one of these flags gets the first in this order: hint, silhouette,
  // bomb.
  if (diff->GetTutorHint()) ui->StartTutorHint(diff->GetTutorHintItem());
  else if (diff->GetTutorSilhouette()) ui->StartTutorSilhouette();
  else if (diff->GetTutorBomb()) ui->StartTutorBomb();
}

// --- One lesson's hold on the game ---------------------------------------------------------------

// Lives in the lesson's task frame: however the lesson ends (finished, or stopped with its
// level) the game is let go, the widgets go and the hint button is back where it was.
struct TutorialGameUI::LessonScope {
  // A handle, because the component may be gone by the time the task's frame is destroyed.
  platform::Handle<TutorialGameUI> ui;
  // Both holds are released by their own destructors after the body of ~LessonScope, so the
  // widgets are hidden and the button is back before the game gets its input and timer again.
  platform::Hold timerHold;
  platform::Hold inputHold;
  LessonScope(TutorialGameUI* owner, Lesson lesson)
      : ui(platform::MakeHandle(owner)),
        timerHold(GGD::Pause.Take(LessonName(lesson))),
        inputHold(HOGameSceneManager::canInput.Take(LessonName(lesson))) {
    owner->mLesson = lesson;
    owner->mStep = Step::Opening;
  }
  // A copy would run the clean-up a second time, possibly in the middle of the lesson.
  LessonScope(const LessonScope&) = delete;
  LessonScope& operator=(const LessonScope&) = delete;
  ~LessonScope() {
    auto* u = ui.Get();
    // Without the component there is no screen to restore, but the holds are still released.
    if (!u) return;
    u->hideWidgetsNow();
    u->dropHintButton();
    // Only explainAndContinue sets this flag, so after the hint lesson the button's enabled state
    // is left alone.
    if (u->mHintLocked) {
      u->mHintLocked = false;
      if (auto* b = u->boosterBtnHint.Get()) b->EnableBtn(true);
    }
    u->mLesson = Lesson::None;
    u->mStep = Step::Idle;
  }
};

// --- Set-up -------------------------------------------------------------------------------------------

void TutorialGameUI::Start() { hideWidgetsNow(); }

// Stopping the task destroys its frame, and with it the LessonScope, so the game is let go here
// too.
void TutorialGameUI::OnDisable() { StopTask(kLessonTask); }

void TutorialGameUI::OnDestroy() { StopAllTasks(); }

void TutorialGameUI::RemapReferences(const platform::CloneMap& m) {
  // After a clone these handles point at the copied widgets instead of the originals.
  m.Remap(FaderImg);
  m.Remap(focusControl);
  m.Remap(arrow);
  m.Remap(infoText);
  m.Remap(boosterBtnHint);
  m.Remap(continueBtn);
  m.Remap(itemsContainer);
  m.Remap(liftedLayer);
}

void TutorialGameUI::hideWidgetsNow() {
  // No shrinking here: deactivating a widget also kills its running tween through its OnDisable.
  if (auto* f = FaderImg.Get()) f->gameObject()->SetActive(false);
  if (auto* f = focusControl.Get()) f->gameObject()->SetActive(false);
  if (auto* a = arrow.Get()) a->gameObject()->SetActive(false);
  if (auto* i = infoText.Get()) i->gameObject()->SetActive(false);
  if (auto* c = continueBtn.Get()) c->gameObject()->SetActive(false);
}

platform::Button* TutorialGameUI::AwaitedButton() const {
  // The step decides which button counts. While a lesson opens, is being read or closes, no button
  // is awaited and the result is null.
  if (mStep == Step::WaitsForHintTap) {
    auto* b = boosterBtnHint.Get();
    return b ? b->btn.Get() : nullptr;
  }
  if (mStep == Step::WaitsForContinue) {
    auto* c = continueBtn.Get();
    return c ? c->mBtn.Get() : nullptr;
  }
  return nullptr;
}

bool TutorialGameUI::levelInPlay() const {
  // The lessons ask this again around their waits, since the level can end while they are
  // suspended.
  auto* l = mLevelController.Get();
  return l && l->TutorialLevelInPlay();
}

bool TutorialGameUI::begin(Lesson lesson, const char* showedKey) {
  // Only a stored 1 counts as shown; a missing key reads as -1 and lets the lesson through.
  if (auto* p = Prefs(); p && p->GetInt(showedKey, -1) == 1) return false;
  if (!levelInPlay()) {
    Log::Warn(fmt::format("[TutorialGameUI] {}: the level is not in play; not given", LessonName(lesson)));
    return false;
  }
  if (HOGameSceneManager::TutorialItem) {
    // The first level's guidance has the screen: two teachers at once would fight over it.
    Log::Warn(fmt::format("[TutorialGameUI] {}: the first level's guidance runs; not given", LessonName(lesson)));
    return false;
  }
  // The old lesson must be unwound before the new one starts: its scope's destructor resets
  // mLesson and mStep, and would wipe the new lesson's values if it ran later.
  if (IsTaskRunning(kLessonTask)) StopTask(kLessonTask);  // one lesson at a time
  return true;
}

void TutorialGameUI::markDone(const char* showedKey, bool hintActivated) {
  auto* p = Prefs();
  if (!p) return;
  p->SetInt(showedKey, 1);
  // Set before the one Save below, so both flags are written together.
  if (hintActivated) p->SetInt(SAVEDATA_TUTOR_HINT_ACTIVATED, 1);
  if (!p->Save()) Log::Warn(fmt::format("[TutorialGameUI] {} could not be saved (it shows again)", showedKey));
}

Vec2 TutorialGameUI::layerSize() const {
  auto* rt = gameObject()->GetComponent<platform::RectTransform>();
  // A zero size makes showFocus skip the spotlight and KeepInside centre what it places.
  return rt ? rt->Size() : Vec2{};
}

Vec2 TutorialGameUI::screenPosInLayer(platform::GameObject* o) const {
  auto* rt = o ? o->GetComponent<platform::RectTransform>() : nullptr;
  auto* layer = gameObject()->GetComponent<platform::RectTransform>();
  // Goes through screen pixels, so the object need not be a child of this layer. When either
  // rectangle is missing or the conversion fails, the result is the origin.
  if (!rt || !layer) return {};
  Vec2 local{};
  if (!layer->ScreenPointToLocalPoint(rt->ScreenRect().Center(), local)) return {};
  return local;
}

Vec2 TutorialGameUI::silhouettesInLayer() const {
  auto* panel = itemsContainer.Get();
  if (!panel) return {};
  // The middle of the slots that hold this level's items: the slots fill from one end, and a
  // spotlight on the middle of the whole row would light empty cells.
  bool any = false;
  Vec2 lo{}, hi{};
  // A null slot ends the row. The result is the middle of the box around the filled slots, not
  // their average: centres at x -300, -280 and -100 give -200.
  for (size_t i = 0; auto* slot = panel->Slot(i); ++i) {
    if (!slot->HoldsItem()) continue;
    const Vec2 p = screenPosInLayer(slot->gameObject());
    lo = any ? Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)} : p;
    hi = any ? Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)} : p;
    any = true;
  }
  // With no filled slot the spotlight falls back to the middle of the panel.
  return any ? (lo + hi) * 0.5f : screenPosInLayer(panel->gameObject());
}

void TutorialGameUI::liftHintButton() {
  auto* b = boosterBtnHint.Get();
  auto* layer = liftedLayer.Get();
  if (!b || !layer) return;
  auto* o = b->gameObject();
  // Lifting twice would store the lifted layer as the button's home, and dropHintButton would then
  // leave it there.
  if (o->Parent() == layer) return;
  mHintParent = platform::MakeHandle(o->Parent());
  mHintSibling = o->SiblingIndex();
  // The lifted layer spans the same rectangle as the level's canvas: the button's anchors
  // keep it where it was.
  o->SetParent(layer, false);
}

void TutorialGameUI::dropHintButton() {
  auto* b = boosterBtnHint.Get();
  auto* parent = mHintParent.Get();
  // The silhouette and bomb lessons never lift the button, so mHintParent is empty and this does
  // nothing for them.
  if (!b || !parent) return;
  auto* o = b->gameObject();
  o->SetParent(parent, false);
  // Restores the drawing order among the button's siblings, which changing parents does not keep.
  if (mHintSibling >= 0) o->SetSiblingIndex(mHintSibling);
  mHintParent.Reset();
  mHintSibling = -1;
}

// --- Spotlight ----------------------------------------------------------------------------------------

platform::Task TutorialGameUI::showFocus(Vec2 pos, float radius) {
  auto* f = focusControl.Get();
  if (!f) co_return;
  const Vec2 size = layerSize();
  // Both sizes are divisors below; a layer without a size gets no spotlight, and the lesson goes
  // on without one.
  if (!(size.x > 0) || !(size.y > 0)) co_return;
  f->SetAspect(size.y / size.x);
  f->gameObject()->SetActive(true);
  // From canvas units to -1..1: on a 1024 x 768 layer, (256, -192) becomes (0.5, -0.5).
  const Vec2 norm{2 * pos.x / size.x, 2 * pos.y / size.y};
  // The window is put on its target before the tween, so it closes in on the spot from the wide
  // opening radius instead of gliding across the screen.
  f->SetPosition(norm);
  f->SetRadius(kFocusOpenRadius);
  platform::Signal<> done;
  f->TweenFocus(norm, radius, done.Callback());
  // The limit keeps the lesson from hanging if the tween is killed and its completion doesn't
  // come.
  auto wait = done.WithinRealtime(kWidgetWaitLimit);
  co_await wait;
}

platform::Task TutorialGameUI::hideTutorFocus() {
  auto* f = focusControl.Get();
  // A spotlight that was never shown needs no closing, so there is nothing to wait for.
  if (!f || !f->gameObject()->ActiveSelf()) co_return;
  platform::Signal<> done;
  f->TweenRadius(kFocusClearRadius, done.Callback());
  auto wait = done.WithinRealtime(kWidgetWaitLimit);
  co_await wait;
  // Looked up again because the widget may have gone during the wait.
  if (auto* g = focusControl.Get()) g->gameObject()->SetActive(false);
}

// --- The lessons --------------------------------------------------------------------------------------

void TutorialGameUI::StartTutorHint(const std::string& hintItemName) {
  if (!begin(Lesson::Hint, SAVEDATA_TUTOR_HINT_SHOWED)) return;
  auto* b = boosterBtnHint.Get();
  // The lifted layer is required too: a button left under the fader could not receive the tap this
  // lesson waits for.
  if (!b || !b->btn || !liftedLayer) {
    Log::Warn("[TutorialGameUI] hint lesson: no hint button on the screen; not given");
    return;
  }
  StartTask(tutorHint(hintItemName), kLessonTask);
}

void TutorialGameUI::StartTutorSilhouette() {
  if (!begin(Lesson::Silhouette, SAVEDATA_TUTOR_SILHOUETTE_SHOWED)) return;
  auto* panel = itemsContainer.Get();
  // The continue button is the only way to finish this lesson, so it is checked before anything is
  // held.
  if (!panel || !panel->gameObject()->ActiveInHierarchy() || !continueBtn || !continueBtn->mBtn) {
    Log::Warn("[TutorialGameUI] silhouette lesson: no items panel or continue button; not given");
    return;
  }
  StartTask(tutorSilhouette(), kLessonTask);
}

void TutorialGameUI::StartTutorBomb() {
  if (!begin(Lesson::Bomb, SAVEDATA_TUTOR_BOMB_SHOWED)) return;
  if (!itemsContainer || !continueBtn || !continueBtn->mBtn) {
    Log::Warn("[TutorialGameUI] bomb lesson: no items panel or continue button; not given");
    return;
  }
  // The cell may still be null here; tutorBomb goes on looking for it.
  platform::Handle<platform::GameObject> cell = platform::MakeHandle(itemsContainer->TutorActionGetBombCell());
  StartTask(tutorBomb(cell), kLessonTask);
}

platform::Task TutorialGameUI::tutorHint(std::string hintItemName) {
  // The item name is a parameter by value, so it lives in the task's frame and not in the caller's
  // string.
  auto* btn = boosterBtnHint.Get();
  if (!btn) co_return;
  // Named before the button can be tapped, so that the hint knows which item the lesson is about.
  if (auto* l = mLevelController.Get()) l->TutorialSetTutorHintItemName(hintItemName);
  if (auto* m = HOGameSceneManager::Instance.Get(); m && !hintItemName.empty() && !m->FindItemContainName(hintItemName))
    Log::Warn("[TutorialGameUI] hint lesson: \"" + hintItemName + "\" is not wanted in this level; the hint picks one");

  // The lesson's free booster: once per install, and again only for a player left with none.
  auto* prefs = Prefs();
  const bool given = prefs && prefs->GetInt(SAVEDATA_TUTOR_HINT_BOOSTER_GIVEN, -1) == 1;
  // A first lesson with 5 boosters leaves 6. A repeat after an interrupted one adds nothing while
  // at least 1 is left, and gives one more at 0.
  if (!given || GGD::BoosterHintCount() <= 0) {
    GGD::IncreaseBoosterHint();
    if (prefs) prefs->SetInt(SAVEDATA_TUTOR_HINT_BOOSTER_GIVEN, 1);
    GGD::SaveImportant();
  }

  // Taken before the button is lifted, so that each co_return from here on puts it back.
  LessonScope scope(this, Lesson::Hint);
  liftHintButton();
  if (auto* f = FaderImg.Get()) f->gameObject()->SetActive(true);
  const Vec2 pos = screenPosInLayer(btn->gameObject());
  auto focus = showFocus(pos, kHintFocusRadius);
  co_await focus;
  if (!levelInPlay()) co_return;

  // The scale of (1, -1) flips the arrow top to bottom; the pop-in grows towards that mirrored
  // scale.
  if (auto* a = arrow.Get())
    a->ShowArrow(pos, shiftAddons.ShiftAddonArrowForHint, {1, -1}, shiftAddons.RotationArrowForHint.z, nullptr);
  if (auto* i = infoText.Get())
    i->Show(localization::LocalizationManager::GetLoca("key_tutor_hint"), pos, shiftAddons.ShiftAddonInfoForHint,
            nullptr);

  // The tap: the level's own listener spends the free booster on the lesson's item.
  platform::Signal<> tapped;
  auto* button = btn->btn.Get();
  if (!button) co_return;
  // The component is the listener's key, and Remove below uses the same one.
  button->onClick.Add(this, tapped.Callback());
  mStep = Step::WaitsForHintTap;
  while (!tapped.Fired()) {
    // A button that disappears ends the wait as well, since its tap could no longer come.
    if (!levelInPlay() || !boosterBtnHint) break;
    co_await platform::NextFrame();
  }
  // Runs on both ways out of the loop, tapped or not; the button is looked up again because it may
  // be gone.
  if (auto* b = boosterBtnHint.Get(); b && b->btn) b->btn->onClick.Remove(this);
  if (!tapped.Fired()) co_return;  // the level ended first: the lesson comes again

  mStep = Step::Closing;
  // Recorded before the closing animations, so a level that ends during them doesn't bring the
  // lesson back.
  markDone(SAVEDATA_TUTOR_HINT_SHOWED, true);
  // Not waited for: the arrow and bubble shrink in 0.2 s while the spotlight takes 0.3 s to clear,
  // and only that is awaited.
  if (auto* a = arrow.Get()) a->HideArrow(nullptr);
  if (auto* i = infoText.Get()) i->Hide(nullptr);
  auto unfocus = hideTutorFocus();
  co_await unfocus;
  Log::Info("[TutorialGameUI] hint lesson done");
}

platform::Task TutorialGameUI::tutorSilhouette() {
  auto* panel = itemsContainer.Get();
  if (!panel) co_return;
  const Vec2 pos = silhouettesInLayer();
  const Vec2 offset = shiftAddons.FocusForSilhouette(brixtools::BrixTools::GetCurRatio());
  const int sw = brixtools::BrixTools::ScreenWidth(), sh = brixtools::BrixTools::ScreenHeight();
  // The spotlight's radius counts in half-widths, so scaling by height over width makes it a fixed
  // share of the height. A 1920 x 1080 screen gives a factor of 0.5625, a 1024 x 768 one 0.75,
  // which is also the fallback.
  const float radius = sw > 0 ? kSilhouetteFocusRadius * static_cast<float>(sh) / static_cast<float>(sw)
                              : kSilhouetteFocusRadius * 0.75f;
  // The arrow and bubble start from the true middle of the silhouettes; only the spotlight gets
  // the ratio's offset.
  auto lesson = explainAndContinue(Lesson::Silhouette, pos, pos + offset, radius,
                                   shiftAddons.ShiftAddonArrowForSilhouette, shiftAddons.RotationArrowForSilhouette,
                                   shiftAddons.ShiftAddonInfoForSilhouette, "key_tutor_silhouette",
                                   SAVEDATA_TUTOR_SILHOUETTE_SHOWED);
  co_await lesson;
}

platform::Task TutorialGameUI::tutorBomb(platform::Handle<platform::GameObject> bombCell) {
  // The cell shows its bar once the countdown has reported its start; give it a moment.
  const double until = app().RealTime() + kBombCellWaitSeconds;
  // Nothing is held yet: the scope is taken in explainAndContinue, so the player can go on playing
  // while the cell is awaited. The limit counts in real time.
  while (!bombCell && app().RealTime() < until) {
    if (!levelInPlay()) co_return;
    co_await platform::NextFrame();
    if (auto* panel = itemsContainer.Get()) bombCell = platform::MakeHandle(panel->TutorActionGetBombCell());
  }
  auto* cell = bombCell.Get();
  // Leaves without marking the lesson, so it can be given another time.
  if (!cell) {
    Log::Warn("[TutorialGameUI] bomb lesson: no bomb on the items panel; not given");
    co_return;
  }
  const Vec2 pos = screenPosInLayer(cell);
  auto lesson = explainAndContinue(Lesson::Bomb, pos, pos, kBombFocusRadius, shiftAddons.ShiftAddonArrowForBomb,
                                   shiftAddons.RotationArrowForBomb, shiftAddons.ShiftAddonInfoForBomb,
                                   "key_tutor_bomb", SAVEDATA_TUTOR_BOMB_SHOWED);
  co_await lesson;
}

// The silhouette and bomb lessons: spotlight, arrow and bubble, a moment to read, then the
// continue button.
platform::Task TutorialGameUI::explainAndContinue(Lesson lesson, Vec2 pos, Vec2 focusPos, float radius, Vec2 arrowShift,
                                                  platform::Vec3 arrowRotation, Vec2 infoShift, std::string textKey,
                                                  std::string showedKey) {
  // Must come before the hint button is locked, because its destructor is what unlocks it on every
  // way out.
  LessonScope scope(this, lesson);
  if (auto* b = boosterBtnHint.Get()) {
    b->EnableBtn(false);
    // Tells the scope that the button was disabled here and has to be enabled again.
    mHintLocked = true;
  }
  if (auto* f = FaderImg.Get()) f->gameObject()->SetActive(true);
  auto focus = showFocus(focusPos, radius);
  co_await focus;
  if (!levelInPlay()) co_return;

  // Mirrored left to right here, where the hint lesson flips its arrow top to bottom.
  if (auto* a = arrow.Get()) a->ShowArrow(pos, arrowShift, {-1, 1}, arrowRotation.z, nullptr);
  if (auto* i = infoText.Get()) i->Show(localization::LocalizationManager::GetLoca(textKey), pos, infoShift, nullptr);
  mStep = Step::Reading;
  const double readUntil = app().Time() + kReadSeconds;
  // The continue button does not exist for the player until this time has passed, so the text
  // can't be tapped away unread.
  while (app().Time() < readUntil) {
    if (!levelInPlay()) co_return;
    co_await platform::NextFrame();
  }

  auto* cont = continueBtn.Get();
  if (!cont || !cont->OnClick()) co_return;
  // The button sits on the bubble's lower right corner.
  if (auto* i = infoText.Get()) {
    auto* irt = i->gameObject()->GetComponent<platform::RectTransform>();
    auto* crt = cont->gameObject()->GetComponent<platform::RectTransform>();
    if (irt && crt) {
      // The button's centre lies on the bubble's lower edge and its right side 16 units in. For a
      // 400 x 200 bubble at (0, 100) and a button 120 wide, x is 200 - 60 - 16 = 124 and y is 100
      // - 100 = 0.
      const Vec2 at = irt->anchoredPosition() + Vec2{irt->Size().x * 0.5f - crt->Size().x * 0.5f - 16, -irt->Size().y * 0.5f};
      // Half the button hangs below the bubble, so it is kept inside the layer separately.
      crt->SetAnchoredPosition(KeepInside(at, crt->Size(), layerSize(), TutorInfoText::kMargin));
    }
  }
  platform::Signal<> tapped;
  // Listening starts before the button appears, so a tap during its pop-in counts.
  cont->OnClick()->Add(this, tapped.Callback());
  cont->Show(nullptr);
  mStep = Step::WaitsForContinue;
  while (!tapped.Fired()) {
    if (!levelInPlay() || !continueBtn) break;
    co_await platform::NextFrame();
  }
  // Taken off before Hide, because the button stays active while it shrinks.
  if (auto* c = continueBtn.Get(); c && c->OnClick()) c->OnClick()->Remove(this);
  if (!tapped.Fired()) co_return;

  mStep = Step::Closing;
  // The hint-activated flag belongs to the hint lesson alone, hence false.
  markDone(showedKey.c_str(), false);
  if (auto* a = arrow.Get()) a->HideArrow(nullptr);
  if (auto* i = infoText.Get()) i->Hide(nullptr);
  if (auto* c = continueBtn.Get()) c->Hide(nullptr);
  // The scope still holds the game until the spotlight has cleared; play resumes when this task's
  // frame ends.
  auto unfocus = hideTutorFocus();
  co_await unfocus;
  Log::Info(fmt::format("[TutorialGameUI] {} done", LessonName(lesson)));
}

}  // namespace korvix
