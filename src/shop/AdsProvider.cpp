/*
 * Shows a test advert as a dark panel with two buttons and passes the player's choice to the
 * waiting callback. ShowAd finds or makes a container object, reuses the panel inside it and gives
 * it the callback; a button press then hides the panel and answers. The stored callback is all
 * that links a request to its answer, and the panel holds one at a time.
 */
#include "shop/AdsProvider.h"

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "shop/ShellWidgets.h"

namespace korvix::ads {

using namespace platform;

// Runs from both Awake and Init. CreateFakeAdView assigns the buttons after adding the component,
// so the call in Init is the one that finds them there.
void FakeAdView::wire() {
  Handle<FakeAdView> self = MakeHandle(this);
  if (cancelBtn) cancelBtn->onClick.Add(this, [self] {
      if (self) self->report(AdShowResTypes::Canceled);
    });
  if (completeBtn) completeBtn->onClick.Add(this, [self] {
      if (self) self->report(AdShowResTypes::Watched);
    });
}

void FakeAdView::Init(AdShowCallback onShowCompleteResult) {
  wire();
  mCallback = std::move(onShowCompleteResult);
  gameObject()->SetActive(true);
}

// The callback leaves the member before it runs: a second press finds nothing to answer, and a
// callback that shows the next advert can store its own in this same panel without losing it on
// return.
void FakeAdView::report(AdShowResTypes r) {
  auto cb = std::move(mCallback);
  mCallback = nullptr;
  gameObject()->SetActive(false);
  if (cb) cb(r, "");
}

FakeAdView* CreateFakeAdView(World& w, GameObject* parent) {
  GameObject* root = shell::Stretched(w, parent, "FakeAd");
  shell::Box(root, {0, 0, 0, 0.85f});
  shell::Label(w, root, "Test advert", 40);
  Button* cancel = shell::LabelButton(w, root, "cancelBtn", "Cancel", {0.5f, 0}, {-140, 60}, {220, 70}, {0.6f, 0.25f, 0.2f, 1});
  Button* complete =
      shell::LabelButton(w, root, "completeBtn", "Complete", {0.5f, 0}, {140, 60}, {220, 70}, {0.2f, 0.55f, 0.3f, 1});
  root->SetActive(false);
  auto* view = root->AddComponent<FakeAdView>();
  view->cancelBtn = MakeHandle(cancel);
  view->completeBtn = MakeHandle(complete);
  return view;
}

void FakeAdsProvider::ShowAd(PlacementId, AdTypes, AdShowCallback completeShowCallback) {
  App* app = App::Get();
  if (!app) {
    Log::Warn("[FakeAdsProvider] no running game: the test advert cannot be shown");
    if (completeShowCallback) completeShowCallback(AdShowResTypes::NotReady, "no game");
    return;
  }
  World& w = app->world();
  GameObject* container = nullptr;
  for (auto* rt : w.FindAll<RectTransform>(true))
    if (rt->gameObject()->Name() == kContainerName) {
      container = rt->gameObject();
      break;
    }
  if (!container) {
    // Order 29000 lies below DesktopAdCard, which uses 30000.
    Canvas* canvas = CreateCanvas(w, "FakeAdsCanvas", shell::kShellReference, 0.5f, 29000);
    if (!EventSystem::Current(w)) w.CreateObject("EventSystem", canvas->gameObject())->AddComponent<EventSystem>();
    container = shell::Stretched(w, canvas->gameObject(), kContainerName);
  }
  // One panel per container, made the first time and reused.
  FakeAdView* view = container->GetComponentInChildren<FakeAdView>(true);
  if (!view) view = CreateFakeAdView(w, container);
  auto* rt = view->gameObject()->GetComponent<RectTransform>();
  rt->StretchToParent();
  view->gameObject()->SetLocalScale({1, 1});
  view->Init(std::move(completeShowCallback));
}

}  // namespace korvix::ads
