/*
 * Sets up one rescue screen by name over the screen frame. BuildRescueDemo makes the art, frame,
 * backdrop, sound and screens, then adds a director component that carries the chosen name. The
 * director's task waits for the global game data, adjusts coins and lives so the screen has
 * something to show, and opens it through UIManager.
 */
#include "demos/RescueDemo.h"

#include <memory>

#include "core/GlobalGameData.h"
#include "core/StoredSoundSettings.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "shop/AdsManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using korvix::GlobalGameData;
using platform::Handle;
using platform::MakeHandle;

namespace {

class RescueDemoDirector : public platform::ComponentT<RescueDemoDirector> {
 public:
  std::string which;
  std::shared_ptr<UiArt> art;

  void Start() override { StartTask(run(MakeHandle(this)), "RescueDemo"); }

  // Takes a handle rather than a plain pointer because the component may be gone by the time the
  // wait ends; the check after co_await then leaves without touching it.
  static platform::Task run(Handle<RescueDemoDirector> self) {
    platform::Signal<> ready;
    GlobalGameData::Init(ready.Callback());
    auto readyWait = ready.InTaskPhase();
    co_await readyWait;
    if (!self) co_return;
    // A balance of 299 becomes 640, while 300 or more stays as it is.
    if (GlobalGameData::CoinsCount() < 300) GlobalGameData::SetCoinsCount(640);
    const std::string w = self->which;
    // The two lives screens start from zero lives. For the others a full count drops by two, so a
    // maximum of 5 gives 3; a maximum of 2 or less is left alone, which keeps the result above
    // zero.
    if (w == "lifelose" || w == "refill-lives") GlobalGameData::SetLifeCount(0);
    else if (GlobalGameData::LifeCount() >= GlobalGameData::LifeCountMax && GlobalGameData::LifeCountMax > 2)
      GlobalGameData::SetLifeCount(GlobalGameData::LifeCountMax - 2);
    auto log = [](const char* what) { platform::Log::Info(std::string("[RescueDemo] ") + what); };
    if (w == "addtime") {
      UIManager::AddTimeScreenShow([](AddTimeScreenBtnTypes b) {
        if (b == AddTimeScreenBtnTypes::CloseBtn) UIManager::AddTimeScreenHide(nullptr);
      });
    } else if (w == "bomb") {
      UIManager::BombScreenShow([](BombScreenBtnTypes) {});
    } else if (w == "lifelose") {
      UIManager::LifeLoseScreenShow([log] { log("life-lose screen shown"); }, [](LifeLoseScreenBtnTypes) {
        UIManager::LifeLoseScreenHide(nullptr);
      });
    } else if (w == "refill-lives" || w == "refill-hints") {
      UIManager::LifeRefillScreenShow(
          w == "refill-lives" ? LifeRefillScreenPanelTypes::Lifes : LifeRefillScreenPanelTypes::Hints, nullptr,
          [log] { log("refill screen hidden"); }, w == "refill-hints");
    } else if (w == "freecoins") {
      UIManager::FreeCoinsScreenShow();
    }
  }
};

}  // namespace

RescueDemoInfo BuildRescueDemo(platform::App& app, const std::string& name) {
  RescueDemoInfo info;
  static const char* kNames[] = {"addtime", "bomb", "lifelose", "refill-lives", "refill-hints", "freecoins"};
  for (const char* n : kNames) info.known = info.known || name == n;
  // An unknown name doesn't stop the build: it matches no branch in run(), so no screen is opened.
  if (!info.known) platform::Log::Warn("[RescueDemo] unknown screen " + name + "; only the frame is shown");
  auto* services = platform::Services::Get();
  std::shared_ptr<UiArt> art = services ? std::make_shared<UiArt>(app.renderer(), services->resources())
                                        : std::make_shared<UiArt>(app.renderer(), std::string("{}"), std::string());
  info.frame = BuildScreenFrame(app, *art, false);
  // What the curtain covers: a dark backdrop.
  platform::GameObject* b = kit::Fill(info.frame.canvas->gameObject(), "Backdrop");
  b->SetSiblingIndex(0);
  kit::AddImage(b, art->Get("backdrop"));
  BindStoredSoundSettings();
  platform::GameObject* sound = app.world().CreateObject("AudioManager", info.frame.root);
  sound->AddComponent<AudioManager>()->LoadFromData();
  info.screens = BuildRescueScreens(*art, info.frame);
  auto* director = info.frame.root->AddComponent<RescueDemoDirector>();
  // run() picks the screen from this name once its wait is over, so it has to be set before then.
  director->which = name;
  // The builders above only receive a reference to the art; this shared pointer keeps it alive
  // after the function returns.
  director->art = art;
  info.frame.root->SetActive(true);
  BackCurtainAnimation::ShowNow();
  return info;
}

}  // namespace korvix::ui
