/*
 * Plays one hidden-object scene with a camera, an items panel and feedback icons. BuildSceneDemo
 * creates those objects and hands them to a SceneDemoPlay component as handles. Its Start loads
 * the scene bundle, onTemplate instantiates the scene and connects the manager's events, and
 * onFind and onMistake turn those events into icons, panel changes and the final win.
 */
#include "demos/SceneDemo.h"

#include <algorithm>
#include <cctype>

#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/HOGameCam.h"
#include "scene/SceneComponents.h"

namespace korvix {

namespace {
constexpr float kCanvasHeight = 768;
constexpr float kPanelHeight = 112;
}  // namespace

SceneDemoInfo BuildSceneDemo(platform::App& app, const std::string& sceneName) {
  auto& w = app.world();
  SceneDemoInfo info;
  // An event system already in the world is reused, so building the demo doesn't add a second one.
  if (!platform::EventSystem::Current(w)) w.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();

  // The scene camera draws above the panel strip, so the picture is never hidden under it.
  info.camera = w.CreateObject("SceneCamera");
  auto* cam = info.camera->AddComponent<platform::Camera>();
  cam->backgroundColor = {0.05f, 0.05f, 0.06f, 1};
  // The rect is in fractions of the window: 112 / 768 is about 0.146, so the view starts there and
  // takes the remaining 0.854 of the height. Deriving both numbers from the constants keeps the
  // view and the panel in step.
  cam->rect = {0, kPanelHeight / kCanvasHeight, 1, 1 - kPanelHeight / kCanvasHeight};
  info.camera->tag = "MainCamera";
  info.camera->SetPosition({0, 0, -10});

  auto* canvas = platform::CreateCanvas(w, "GameUI", {1024, kCanvasHeight}, 1.f, 10);
  ui::ItemsPanelStyle style;
  style.height = kPanelHeight;
  info.panel = ui::BuildItemsPanel(w, canvas->gameObject(), style);
  auto pools = ui::BuildFeedbackPools(w, canvas->gameObject());

  auto* zoom = platform::CreateUIObject(w, canvas->gameObject(), "ZoomInfo");
  auto* zrt = zoom->GetComponent<platform::RectTransform>();
  // Anchors and pivot share the top right corner, so the offset below is measured from that corner
  // to the label's own.
  zrt->SetAnchors({1, 1}, {1, 1});
  zrt->SetPivot({1, 1});
  zrt->SetSizeDelta({140, 44});
  zrt->SetAnchoredPosition({-12, -10});
  auto* ztext = zoom->AddComponent<platform::Text>();
  ztext->fontSize = 30;
  ztext->bold = true;
  ztext->alignment = platform::TextAlign::Right;
  ztext->outlineWidth = 2;
  // The label lies over the scene, so it must not catch clicks meant for the picture.
  ztext->raycastTarget = false;
  canvas->gameObject()->AddComponent<CamZoomInfo>()->zoomText = platform::MakeHandle(ztext);

  auto* player = w.CreateObject("SceneDemo");
  info.play = player->AddComponent<SceneDemoPlay>();
  std::string lower = sceneName;
  // The name becomes part of the bundle path, so "Kitchen" loads crimescenes/kitchen. The unsigned
  // char parameter matters because tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  info.play->sceneName = lower;
  info.play->camera = platform::MakeHandle(cam);
  info.play->panel = platform::MakeHandle(info.panel);
  info.play->successIcons = platform::MakeHandle(pools.success);
  info.play->missIcons = platform::MakeHandle(pools.miss);
  return info;
}

void SceneDemoPlay::Start() {
  RegisterSceneComponents(mRegistry);
  mLoader = std::make_shared<SourceLoader>(this);
  // The loader gets a pointer to the member registry, which is filled first and must outlive the
  // loader's use of it.
  mLoader->templateOptions.registry = &mRegistry;
  const std::string path = "crimescenes/" + sceneName;
  platform::Log::Info("[TRYING LOADING CRIMESCENE]" + path);
  mLoader->LoadAssetBundle(path, sceneName, false, [this](std::shared_ptr<SceneTemplate> tpl) { onTemplate(std::move(tpl)); });
}

// Runs when the load ends, with or without a result. A missing template or a root without a scene
// manager sets mFailed and returns before any game starts.
void SceneDemoPlay::onTemplate(std::shared_ptr<SceneTemplate> tpl) {
  const std::string path = "crimescenes/" + sceneName;
  if (!tpl || !tpl->root) {
    platform::Log::Error("[FAIL LOADING CRIMESCENE]" + path);
    mFailed = true;
    ui::HintPanel::Get(*gameObject()->world())->Show("scene " + sceneName + " not found");
    return;
  }
  platform::Log::Info("[COMPLETE LOADING CRIMESCENE]" + path);
  mTemplate = std::move(tpl);
  auto& w = *gameObject()->world();
  platform::GameObject* copy = w.Instantiate(*mTemplate->root, gameObject());
  auto* m = copy->GetComponent<HOGameSceneManager>();
  if (!m) {
    platform::Log::Error("[SceneDemo] " + path + " has no scene manager on its root");
    mFailed = true;
    return;
  }
  manager = platform::MakeHandle(m);
  // The first level layout the scene holds.
  int diff = 0, layout = 0;
  // Without a bundle or pairs both values stay 0; a first pair of (2, 1) gives diff 2 and layout
  // 1.
  if (mTemplate->bundle && !mTemplate->bundle->pairs.empty()) {
    diff = mTemplate->bundle->pairs.front().first;
    layout = mTemplate->bundle->pairs.front().second;
  }
  m->InitForGame(mode, diff, layout, bombSecs, -1, false, camera.Get(), "");
  SceneShifter shifter;
  shifter.InitSceneSizesAndPos(m->SceneResolution(), copy, camera.Get());

  // The listeners and the panel images are set up before StartGame, so the first event already
  // finds them in place.
  m->OnItemFindedEvent.Add(this, [this](std::vector<HOGameHiddenItem*> items) { onFind(std::move(items)); });
  m->OnMistakeClickEvent.Add(this, [this] { onMistake(); });
  m->OnItemCloseWordStartEvent.Add(this, [this](HOGameHiddenItem* it) {
    // The panel may be gone or hold no preview for this item, so both are checked.
    if (auto* s = panel ? panel->GetItemPreview(it->itemName) : nullptr) s->UpdateBombProgress(0);
  });
  m->OnItemCloseWordProgressEvent.Add(this, [this](HOGameHiddenItem* it, float p) {
    if (auto* s = panel ? panel->GetItemPreview(it->itemName) : nullptr) s->UpdateBombProgress(p);
  });
  m->OnItemCloseWordCompleteEvent.Add(this, [this](std::vector<HOGameHiddenItem*> items) {
    if (!items.empty() && panel)
      if (auto* s = panel->GetItemPreview(items[0]->itemName)) s->ResetBomb();
    ui::HintPanel::Get(*gameObject()->world())->Show("BOOM! The search goes on without the bomb");
    if (manager) manager->DeactivateClosedWordsMode();
  });
  if (auto* p = panel.Get()) p->SetImages(m->ActiveItemsAtStartArray(), mode == "silhouette");
  m->StartGame(false);
}

// mFinds counts calls, not items: the third call shows 300 even if it brings two items at once.
void SceneDemoPlay::onFind(std::vector<HOGameHiddenItem*> items) {
  ++mFinds;
  if (auto* s = successIcons.Get()) s->ShowSuccessIcon(100 * mFinds);
  auto* m = manager.Get();
  if (!m || items.empty()) return;
  const bool last = !m->ExistsItemsToSearch();
  // Input is held as soon as nothing is left to search, so no clicks land during the closing
  // animations. The hold lives in a member and so outlasts this call.
  if (last) mAllFoundHold = HOGameSceneManager::canInput.Take("demo: all found");
  for (auto* it : items) {
    if (auto* s = panel ? panel->GetItemPreview(it->itemName) : nullptr) s->ClosePreview();
    // The item pops and shrinks away, then goes back to the scene manager.
    auto& tw = app().tweens();
    auto seq = tw.CreateSequence();
    seq.Append(tw.Scale(it->gameObject(), 1.4f, 0.25f).SetEase(platform::Ease::OutQuad));
    seq.Append(tw.Scale(it->gameObject(), 0.f, 0.25f).SetEase(platform::Ease::OutQuart));
    // The animation takes half a second, and the item may be destroyed meanwhile; the handle lets
    // the callback notice. The manager is looked up again for the same reason.
    platform::Handle<HOGameHiddenItem> h = platform::MakeHandle(it);
    seq.OnComplete([this, h, last] {
      auto* mm = manager.Get();
      if (!mm) return;
      if (auto* item = h.Get()) mm->RemoveFindedItems({item});
      // The ending is chained: the camera zooms out, the panel plays its finish animation, and
      // only then is mWon set.
      if (last)
        mm->ZoomOutCam([this] {
          if (auto* p = panel.Get())
            p->ShowFinishAnim([this] {
              mWon = true;
              ui::HintPanel::Get(*gameObject()->world())->Show("All found!");
            });
        });
    });
    // The callback captures this as a plain pointer, so the sequence is tied to the component.
    seq.SetLink(this);
  }
}

void SceneDemoPlay::onMistake() {
  // The flag is read before the counter goes up, so the first miss passes false and later ones
  // true.
  if (auto* pool = missIcons.Get()) pool->ShowMissIcon(mMistakes > 0);
  ++mMistakes;
}

}  // namespace korvix
