#pragma once
// A shipped crime scene to play in the window: the scene bundle "crimescenes/<name>" with the
// panel of wanted items, the find and miss labels, the zoom read-out and a bomb countdown on
// one item. Pan with a finger or the mouse, pinch or use the wheel to zoom, tap the items the
// panel asks for. A small stand-in for the level controller drives it (points, fly-away,
// bomb bar, the winning pop-in). Reached with --demo-scene NAME.
#include <memory>
#include <string>

#include "content/SourceLoader.h"
#include "platform/App.h"
#include "scene/FeedbackIcons.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"

namespace korvix {

class SceneDemoPlay : public platform::ComponentT<SceneDemoPlay> {
 public:
  std::string sceneName;
  std::string mode = "bomb";
  int bombSecs = 90;
  platform::Handle<platform::Camera> camera;
  platform::Handle<ui::ItemsContainer> panel;
  platform::Handle<ui::SuccessIconsPool> successIcons;
  platform::Handle<ui::MissIconsPool> missIcons;
  platform::Handle<HOGameSceneManager> manager;

  bool Loaded() const { return static_cast<bool>(manager); }
  bool Failed() const { return mFailed; }
  bool Won() const { return mWon; }
  int Mistakes() const { return mMistakes; }

  void Start() override;

 private:
  void onTemplate(std::shared_ptr<SceneTemplate> tpl);
  void onFind(std::vector<HOGameHiddenItem*> items);
  void onMistake();
  std::shared_ptr<SourceLoader> mLoader;
  SceneComponentRegistry mRegistry;
  std::shared_ptr<SceneTemplate> mTemplate;
  int mMistakes = 0;
  int mFinds = 0;
  bool mFailed = false;
  bool mWon = false;
  platform::Hold mAllFoundHold;  // the scene takes no more taps once everything is found
};

struct SceneDemoInfo {
  SceneDemoPlay* play = nullptr;
  platform::GameObject* camera = nullptr;
  ui::ItemsContainer* panel = nullptr;
};

// Builds the demo into the app's world; the scene itself arrives a frame or two later.
SceneDemoInfo BuildSceneDemo(platform::App& app, const std::string& sceneName);

}  // namespace korvix
