// What a person sees and does: the advert card and the exit panel drawn in a real (offscreen)
// SDL window and worked with the mouse and the Escape key. Set SEEKWELL_SHOT_DIR to keep the
// pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "platform/OffscreenWindow.h"
#include "ShopTestEnv.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shop/ShellWidgets.h"
#include "platform/test_sdl_support.h"

namespace {

using namespace platform;
using korvix::shell::DesktopAdCard;
using korvix::shell::DesktopAdsMode;
using testing_support::Unpack;

// Drives a real App against an offscreen 1280x720 SDL window: input goes in through the SDL event
// queue, and results are read from the widgets or from the drawn pixels. The App owns the backend,
// so the raw backend pointer is good only while app lives. The temp folder is declared first and
// so is destroyed last, after the services that save into it.
struct Window {
  testing_support::TempDir tmp;
  std::unique_ptr<Services> services;
  sdl::SdlBackend* backend = nullptr;
  std::unique_ptr<App> app;

  Window() {
    shop_test::ResetAll();
    ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.saveDir = tmp.path();
    services = std::make_unique<Services>(cfg, std::make_unique<ManualClock>(shop_test::kStart));
    sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(1280, 720);
    auto b = std::make_unique<sdl::SdlBackend>(o);
    // Taken before the move below, which leaves b empty.
    backend = b.get();
    app = std::make_unique<App>(std::move(b));
  }
  ~Window() {
    shop_test::ResetAll();
    app.reset();
    services.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  // Presses and releases at the centre of the button. The frame between the two lets the press be
  // handled in a step of its own, before the release is queued.
  void Click(const platform::Button* b) {
    Rect r = b->gameObject()->GetComponent<RectTransform>()->ScreenRect();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(r.x + r.w / 2);
    // Screen rectangles count y upwards and SDL counts it downwards, so y is flipped against the
    // window height: a centre at 120 becomes 600. The 720 must match the height given to the
    // constructor.
    e.button.y = static_cast<int>(720 - (r.y + r.h / 2));
    SDL_PushEvent(&e);
    Frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    Frames(2);
  }
  // Unlike a click, press and release are queued together and meet the same step.
  void Escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Frames(2);
  }
  // Does nothing unless the variable is set, so no check may depend on the file.
  void Keep(const char* name) {
    if (const char* dir = std::getenv("SEEKWELL_SHOT_DIR")) backend->SaveScreenshot(std::string(dir) + "/" + name);
  }
};

TEST(ShellScreens, AdvertCardCoversTheGameCountsDownAndClosesWithTheMouse) {
  Window w;
  auto bridge = std::make_unique<korvix::shell::DesktopAdsBridge>(DesktopAdsMode::Normal);
  bridge->SetCardSeconds(5);
  PublisherBridge::Install(std::move(bridge));
  // Something bright under the card, to see that the card hides it.
  Canvas* game = CreateCanvas(w.app->world(), "Game", {1280, 720}, 0.5f, 0);
  korvix::shell::Box(korvix::shell::Stretched(w.app->world(), game->gameObject(), "Red"), {1, 0, 0, 1});
  std::vector<korvix::ads::AdShowResTypes> got;
  // Results go into a list, not a single value, so that a second callback would show up too.
  korvix::ads::AdsManager::ShowAd(korvix::ads::PlacementId::add_time, [&](auto r) { got.push_back(r); }, 30);
  w.Frames(70);
  w.Keep("advert_card.png");
  DesktopAdCard* card = DesktopAdCard::Current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->countdownText->GetText(), "4");
  // Every text of the card is Chinese for the player: no placement name, no Latin words.
  int texts = 0;
  for (const platform::Text* t : card->gameObject()->GetComponentsInChildren<platform::Text>()) {
    const std::string s = t->GetText();
    ++texts;
    EXPECT_EQ(s.find(card->AdName()), std::string::npos) << s;
    // The unsigned char matters: isalpha is undefined for negative values, which the bytes of
    // Chinese UTF-8 text would be as signed chars.
    for (unsigned char ch : s) EXPECT_FALSE(std::isalpha(ch)) << "\"" << s << "\" shows Latin letters";
  }
  // Without this, a card with no texts would pass the loop above unchecked.
  EXPECT_GE(texts, 4);
  auto shot = w.backend->ReadPixels(true);
  auto corner = Unpack(shot.At(20, 20));
  EXPECT_LT(corner.r, 40) << "the game shows through the card";
  // A fill of 0.2 to 0.3 of five seconds means 1 to 1.5 seconds have passed. That leaves 3.5 to 4,
  // which agrees with the rounded-up "4" checked above.
  EXPECT_GT(card->progress->fillAmount, 0.2f);
  EXPECT_LT(card->progress->fillAmount, 0.3f);
  w.Click(card->closeButton.Get());
  // Closing before the countdown ends reports NotReady, exactly once.
  EXPECT_EQ(got, std::vector<korvix::ads::AdShowResTypes>{korvix::ads::AdShowResTypes::NotReady});
  w.Frames(2);
  EXPECT_EQ(DesktopAdCard::Current(), nullptr);
  shot = w.backend->ReadPixels(true);
  EXPECT_GT(Unpack(shot.At(20, 20)).r, 200) << "the card is gone";
}

TEST(ShellScreens, EscapeOpensTheExitPanelAndContinueClosesIt) {
  Window w;
  PublisherBridge::Install(std::make_unique<korvix::shell::DesktopAdsBridge>(DesktopAdsMode::Normal));
  Nivra::UIManager* ui = Nivra::BuildShell(w.app->world());
  w.Frames(2);
  w.Escape();
  ASSERT_TRUE(ui->Get<Nivra::ExitPanel>()->IsShown());
  w.Frames(1);
  w.Keep("exit_panel.png");
  // The panel stops game time, yet App::Step still handles the click that closes it.
  EXPECT_EQ(w.app->TimeScale(), 0);
  w.Click(ui->Get<Nivra::ExitPanel>()->ContinueBut.Get());
  EXPECT_FALSE(ui->Get<Nivra::ExitPanel>()->IsShown());
  EXPECT_EQ(w.app->TimeScale(), 1);
  EXPECT_FALSE(w.app->QuitRequested());

  ui->Show<Nivra::SettingsPanel>();
  w.Frames(2);
  w.Keep("settings_panel.png");
  // The sound button flips the stored state (a fresh game is silent, so a click sounds it).
  const int before = Nivra::SettingsPanel::StoredMusic();
  w.Click(ui->Get<Nivra::SettingsPanel>()->MusicBut.Get());
  // The stored value is 0 or 1, so 1 - before is the opposite state whichever one the test starts
  // from.
  EXPECT_EQ(Nivra::SettingsPanel::StoredMusic(), 1 - before);
}

}  // namespace
