/*
 * Drives the panel of wanted items and builds its objects. BuildItemsPanel creates the strip and
 * its cells and appends the previews in slot order, so an item's slot number is an index into that
 * list. At level start SetImages clears what the slots held and then initialises those that
 * receive an item. From then on the slots are reached by item name for bomb progress and closing,
 * until finishAnim pops the item slots in again. Each preview runs its fades and pops through one
 * sequence, so a new animation or a hide kills the previous one before it changes the slot.
 */
#include "scene/ItemsContainer.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "scene/HOGameItems.h"
#include "scene/SceneFeedback.h"
#include "util/Access.h"

namespace korvix::ui {

using platform::Vec2;

// --- ItemPreviewImage ----------------------------------------------------------------------

bool ItemPreviewImage::IsShown() const { return gameObject() && gameObject()->ActiveSelf(); }

// A fading slot is still active, so it reports its name until the fade ends. A hidden slot that
// never held an item reads as "found" too.
std::string ItemPreviewImage::Status() const { return IsShown() ? mName : std::string(kFoundStatus); }

// Without a bar the value is 1, the same as a full countdown.
float ItemPreviewImage::BombValue() const {
  auto* bar = bombProgress.Get();
  return bar ? bar->value() : 1.f;
}

// Judged by the bar's own active flag, which UpdateBombProgress sets and ResetBomb clears; a bomb
// slot counts as one from its first progress update.
bool ItemPreviewImage::IsBomb() const {
  auto* bar = bombProgress.Get();
  return bar && bar->gameObject()->ActiveSelf();
}

void ItemPreviewImage::showCell(bool holdsItem) {
  mHoldsItem = holdsItem;
  if (auto* c = cell.Get()) c->color = holdsItem ? cellColor : emptyCellColor;
}

// Colours are derived again from mHoldsItem and the option on each call, so switching the option
// needs no notification and leaves nothing to undo.
void ItemPreviewImage::LateUpdate() {
  const bool contrast = Access::HighContrast();
  auto* pic = img.Get();
  if (auto* c = cell.Get()) c->color = !mHoldsItem ? emptyCellColor : contrast ? kContrastCell : cellColor;
  // The material kind tells a silhouette from a plain picture, so pictures shown in full colour
  // keep their look in both modes.
  if (pic && pic->material.kind == platform::Material::Silhouette)
    pic->material.flatColor = contrast ? kContrastInk : silhuetteMatAndroid.flatColor;
  for (auto& h : outline) {
    auto* o = h.Get();
    if (!o) continue;
    const bool show = contrast && pic && pic->sprite && pic->gameObject()->ActiveSelf();
    o->SetEnabled(show);
    if (!show) continue;
    o->sprite = pic->sprite;
    o->material = platform::SpriteMaterial::Silhouette(kContrastInk);
    // Taking over the picture's alpha makes the outline fade out and in together with it.
    o->color = {1, 1, 1, pic->color.a};
  }
}

// Picture and visibility stay untouched, so a slot can lose its name and still fade out with its
// old picture.
void ItemPreviewImage::ForgetName() {
  mName.clear();
  showCell(false);
}

void ItemPreviewImage::ForgetPicture() {
  ForgetName();
  if (auto* i = img.Get()) i->sprite = nullptr;
  HideImageImmediate();
}

void ItemPreviewImage::Init(const std::string& name, platform::SpritePtr sprite, bool setSilhouetteMode) {
  // A fade still running from ClosePreview would deactivate the slot on completion and hide the
  // new item.
  mSeq.Kill();
  showCell(true);
  if (auto* i = img.Get()) {
    // White also restores the alpha, which an earlier fade may have left at 0.
    i->color = platform::Color::White();
    i->sprite = std::move(sprite);
    i->material = setSilhouetteMode ? silhuetteMatAndroid : platform::SpriteMaterial::Plain();
  }
  mName = name;
  // A finish animation stopped halfway leaves the slot at a partial scale.
  gameObject()->SetLocalScale({1, 1});
  gameObject()->SetActive(true);
  ResetBomb();
}

void ItemPreviewImage::ResetBomb() {
  if (auto* c = bombContainer.Get()) c->SetActive(false);
  if (auto* bar = bombProgress.Get()) {
    bar->gameObject()->SetActive(false);
    bar->SetValueWithoutNotify(1);
  }
}

void ItemPreviewImage::UpdateBombProgress(float progressProc) {
  // Clamping does not repair a NaN, so a non-finite value leaves the bar as it was.
  if (!std::isfinite(progressProc)) return;
  if (auto* c = bombContainer.Get()) c->SetActive(true);
  if (auto* bar = bombProgress.Get()) {
    bar->gameObject()->SetActive(true);
    // The bar shows the time left, not the time gone: 25 percent elapsed gives 1 - 0.25 = 0.75,
    // and anything past 100 stays at 0.
    bar->SetValueWithoutNotify(1.f - std::clamp(progressProc, 0.f, 100.f) / 100.f);
  }
}

void ItemPreviewImage::ClosePreview() {
  ResetBomb();
  fadeOut();
}

void ItemPreviewImage::fadeOut() {
  mSeq.Kill();
  auto* i = img.Get();
  // With no picture to fade or no world to supply tweens, the slot hides at once, reaching the
  // same end state.
  if (!i || !gameObject()->world()) {
    HideImageImmediate();
    return;
  }
  auto& tw = gameObject()->world()->app().tweens();
  // The tween holds a handle, not a pointer, so it does nothing if the image is destroyed before
  // the slot.
  platform::Handle<platform::Image> hi = img;
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<float>([hi] { return hi ? hi->color.a : 0.f; },
                           [hi](float a) {
                             if (hi) hi->color.a = a;
                           },
                           0.f, 0.3f)
                  .SetEase(platform::Ease::Linear));
  mSeq.SetLink(this);
  mSeq.OnComplete([this] { gameObject()->SetActive(false); });
}

void ItemPreviewImage::HideImageImmediate() {
  mSeq.Kill();
  gameObject()->SetActive(false);
}

void ItemPreviewImage::ShowFinishAnim(std::function<void()> completeCallback) {
  mSeq.Kill();
  if (auto* i = img.Get()) {
    // Silhouette levels reveal the real picture here; the material stays plain until the next
    // Init.
    i->material = platform::SpriteMaterial::Plain();
    i->color.a = 0;
  }
  gameObject()->SetLocalScale({0, 0});
  ResetBomb();
  // Found items' slots were deactivated when they closed, so they must be switched on again to be
  // seen.
  gameObject()->SetActive(true);
  SceneFeedback::Vibrate(GlobalGameData::VibroItemPreviewFinisAnimMS());
  auto& tw = gameObject()->world()->app().tweens();
  platform::Handle<platform::Image> hi = img;
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.Scale(gameObject(), 1.f, 0.3f).SetEase(Access::PopEase(), kPopOvershoot));
  // Runs alongside the scaling and ends 0.05 s earlier, so the picture is opaque before the pop
  // settles.
  mSeq.Join(tw.To<float>([hi] { return hi ? hi->color.a : 0.f; },
                         [hi](float a) {
                           if (hi) hi->color.a = a;
                         },
                         1.f, 0.25f)
                .SetEase(platform::Ease::Linear));
  mSeq.SetLink(this);
  if (completeCallback) mSeq.OnComplete(std::move(completeCallback));
}

// --- ItemsContainer ------------------------------------------------------------------------

void ItemsContainer::SetImages(std::vector<HOGameHiddenItem*> items, bool silhouetteMode) {
  std::erase(items, nullptr);
  const bool tutorialLevel = GlobalGameData::Level() == 1;
  if (tutorialLevel) {
    platform::Log::Info("引导关卡锁定位置");
    int can = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->itemName == kTutorialItemName) can = static_cast<int>(i);
    // The swap needs at least three items. With the can at index 0 of five, it moves to index 2
    // and the former third item takes slot 0; the list is a copy, so the caller's order is
    // unchanged.
    if (can >= 0 && items.size() > static_cast<size_t>(kTutorialSlot))
      std::swap(items[static_cast<size_t>(can)], items[kTutorialSlot]);
    else
      platform::Log::Warn("[ItemsContainer] the first level has no watering can to put in the third slot");
  }
  for (auto& h : images)
    if (auto* s = h.Get()) {
      // A name from an earlier level must not be found in this one.
      s->ForgetName();
      s->ResetBomb();
      // Starts a fade in each slot; Init cancels it for slots that get an item below, and the rest
      // fade away.
      s->ClosePreview();
    }
  for (size_t i = 0; i < items.size(); ++i) {
    HOGameHiddenItem* item = items[i];
    // The first level places items by their position after the swap; other levels use SearchIndx,
    // which keeps a resumed item in its saved slot.
    const int slot = tutorialLevel ? static_cast<int>(i) : item->SearchIndx;
    ItemPreviewImage* s = slot >= 0 ? Slot(static_cast<size_t>(slot)) : nullptr;
    if (!s) {
      platform::Log::Warn("[ItemsContainer] no slot " + std::to_string(slot) + " for " + item->itemName + " (" +
                          std::to_string(images.size()) + " slots)");
      continue;
    }
    s->Init(item->itemName, item->GetSprite(), silhouetteMode);
    // An item found before an interruption has an inactive object. Its slot keeps the name and
    // still counts as holding an item, so it reads as "found" now and pops in at the finish.
    if (!item->gameObject()->ActiveSelf()) s->HideImageImmediate();
  }
}

// Hidden slots match as well. Slots without an item have an empty name, so an empty argument can
// return one of those.
ItemPreviewImage* ItemsContainer::GetItemPreview(const std::string& name) const {
  for (auto& h : images)
    if (auto* s = h.Get(); s && s->mName == name) return s;
  return nullptr;
}

void ItemsContainer::ResetBombs() {
  for (auto& h : images)
    if (auto* s = h.Get()) s->ResetBomb();
}

std::vector<std::string> ItemsContainer::GetItemsStatus() const {
  std::vector<std::string> out;
  for (auto& h : images)
    if (auto* s = h.Get()) out.push_back(s->Status());
  return out;
}

platform::GameObject* ItemsContainer::TutorActionGetBombCell() const {
  for (auto& h : images)
    if (auto* s = h.Get(); s && s->IsBomb()) return s->gameObject();
  return nullptr;
}

void ItemsContainer::ShowFinishAnim(std::function<void()> completeCallback) {
  // Shared because the callback is needed in two places: inside the task, or directly below when
  // the task does not start.
  auto complete = std::make_shared<std::function<void()>>(std::move(completeCallback));
  if (!StartTask(finishAnim([complete] { if (*complete) (*complete)(); }), "finishAnim").Started()) {
    // A hidden panel plays nothing; whoever waits for the animation goes on at once.
    platform::Log::Warn("[ItemsContainer] the panel is inactive: no finish animation");
    if (*complete) (*complete)();
  }
}

void ItemsContainer::ForgetPictures() {
  // Stopped first, since a running task would go on to reactivate slots whose pictures are gone.
  StopTask("finishAnim");
  for (auto& h : images)
    if (auto* s = h.Get()) s->ForgetPicture();
}

// Handles are collected up front because slots may be destroyed during the waits. Starts are 0.1 s
// apart: with three slots they fall at about 0, 0.1 and 0.2 s, and the callback comes when the
// third pop ends, near 0.5 s.
platform::Task ItemsContainer::finishAnim(std::function<void()> completeCallback) {
  // The slots of this level's items pop in; a slot that held none has no picture to show.
  std::vector<platform::Handle<ItemPreviewImage>> slots;
  for (auto& h : images)
    if (h && h->HoldsItem()) slots.push_back(h);
  platform::Signal<> done;
  // With nothing to animate the signal counts as fired, so the callback runs without waiting.
  if (slots.empty()) done.Fire();
  for (size_t i = 0; i < slots.size(); ++i) {
    auto* s = slots[i].Get();
    if (!s) continue;
    const bool last = i + 1 == slots.size();
    if (last)
      s->ShowFinishAnim(done.Callback());
    else
      s->ShowFinishAnim(nullptr);
    if (!last) {
      auto gap = platform::Wait(0.1);
      co_await gap;
    }
  }
  // A last slot destroyed meanwhile must not hold the level's end for ever.
  platform::Handle<ItemPreviewImage> lastSlot = slots.empty() ? platform::Handle<ItemPreviewImage>{} : slots.back();
  // The IsAnimating check also ends the wait when the last slot's sequence was killed, for example
  // by a hide.
  auto finished = platform::Until([done, lastSlot] { return done.Fired() || !lastSlot || !lastSlot->IsAnimating(); });
  if (!done.Fired()) co_await finished;
  if (completeCallback) completeCallback();
}

// --- Layout --------------------------------------------------------------------------------

namespace {

platform::Image* AddImage(platform::World& w, platform::GameObject* parent, const std::string& name, platform::Color c) {
  auto* o = platform::CreateUIObject(w, parent, name);
  auto* img = o->AddComponent<platform::Image>();
  img->color = c;
  // Pieces of the panel ignore presses by default; the strip switches them back on for itself.
  img->raycastTarget = false;
  return img;
}

}  // namespace

ItemsContainer* BuildItemsPanel(platform::World& w, platform::GameObject* parent, const ItemsPanelStyle& st) {
  auto* strip = AddImage(w, parent, "ItemsContainer", st.stripColor);
  strip->raycastTarget = true;  // the panel takes its presses: they never reach the picture
  auto* srt = strip->rectTransform();
  srt->SetAnchors({0, 0}, {1, 0});
  srt->SetPivot({0.5f, 0});
  srt->SetSizeDelta({0, st.height});
  srt->SetAnchoredPosition({0, 0});
  auto* container = strip->gameObject()->AddComponent<ItemsContainer>();

  const int n = std::max(1, st.slots);
  const float pad = 6;
  for (int i = 0; i < n; ++i) {
    // Anchors split the strip evenly: with 10 slots, cell 3 spans 0.3 to 0.4 of the width. The
    // padding on both sides leaves 12 units between neighbours.
    const float a0 = static_cast<float>(i) / n, a1 = static_cast<float>(i + 1) / n;
    auto* cell = AddImage(w, strip->gameObject(), "Cell" + std::to_string(i), st.cellColor);
    auto* crt = cell->rectTransform();
    crt->SetAnchors({a0, 0}, {a1, 1});
    crt->SetOffsetMin({pad, pad});
    crt->SetOffsetMax({-pad, -pad});

    auto* slotObj = platform::CreateUIObject(w, cell->gameObject(), "Slot" + std::to_string(i));
    auto* slotRt = slotObj->GetComponent<platform::RectTransform>();
    slotRt->StretchToParent();
    auto* preview = slotObj->AddComponent<ItemPreviewImage>();

    auto* frame = AddImage(w, slotObj, "BombFrame", st.bombFrameColor);
    frame->rectTransform()->StretchToParent();
    // Covers the frame except for 4 units at each edge, so the bomb colour shows as a border.
    auto* inner = AddImage(w, frame->gameObject(), "Inner", st.cellColor);
    inner->rectTransform()->StretchToParent();
    inner->rectTransform()->SetOffsetMin({4, 4});
    inner->rectTransform()->SetOffsetMax({-4, -4});

    // The outline copies lie under the picture, each shifted one way.
    const float t = ItemPreviewImage::kContrastOutline;
    for (int k = 0; k < 8; ++k) {
      // Steps of an eighth of a turn: k = 0 shifts the copy 5 units right, k = 2 shifts it 5 units
      // up.
      const float a = static_cast<float>(k) * 0.7853982f;
      const Vec2 d{std::cos(a) * t, std::sin(a) * t};
      auto* copy = AddImage(w, slotObj, "Outline" + std::to_string(k), platform::Color::White());
      copy->preserveAspect = true;
      copy->rectTransform()->StretchToParent();
      // The insets must equal the picture's below. Both corners move by the same d, so the copy is
      // shifted without being resized.
      copy->rectTransform()->SetOffsetMin(Vec2{6, 16} + d);
      copy->rectTransform()->SetOffsetMax(Vec2{-6, -6} + d);
      copy->SetEnabled(false);
      preview->outline.push_back(platform::MakeHandle(copy));
    }
    auto* pic = AddImage(w, slotObj, "img", platform::Color::White());
    pic->preserveAspect = true;
    pic->rectTransform()->StretchToParent();
    // The larger bottom inset leaves room for the bomb bar, which spans 4 to 14 units above the
    // slot's lower edge.
    pic->rectTransform()->SetOffsetMin({6, 16});
    pic->rectTransform()->SetOffsetMax({-6, -6});

    auto* barBack = AddImage(w, slotObj, "BombBar", st.bombBarBack);
    auto* brt = barBack->rectTransform();
    brt->SetAnchors({0, 0}, {1, 0});
    brt->SetPivot({0.5f, 0});
    brt->SetSizeDelta({-12, 10});
    brt->SetAnchoredPosition({0, 4});
    auto* fill = AddImage(w, barBack->gameObject(), "Fill", st.bombBarFill);
    fill->rectTransform()->StretchToParent();
    auto* bar = barBack->gameObject()->AddComponent<platform::Slider>();
    bar->interactable = false;  // shows the time; the player cannot drag it
    bar->transition = platform::SelectableTransition::None;
    bar->fillRect = platform::MakeHandle(fill->rectTransform());
    bar->SetValueWithoutNotify(1);

    preview->img = platform::MakeHandle(pic);
    preview->cell = platform::MakeHandle(cell);
    // The preview keeps its own copies of both colours, since LateUpdate needs them to return from
    // high contrast.
    preview->cellColor = st.cellColor;
    preview->emptyCellColor = st.emptyCellColor;
    cell->color = st.emptyCellColor;
    preview->bombContainer = platform::MakeHandle(frame->gameObject());
    preview->bombProgress = platform::MakeHandle(bar);
    preview->ResetBomb();
    slotObj->SetActive(false);
    container->images.push_back(platform::MakeHandle(preview));
  }
  return container;
}

}  // namespace korvix::ui
