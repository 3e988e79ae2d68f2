// The life refill screen: its tabs and the lives countdown, packs bought with coins, packs
// watched for, and the advert branches (watched, closed early, silent, closed under the
// advert) with Close always live and every pack credited once and saved at once.
#include <gtest/gtest.h>

#include "platform/Log.h"

#include "RescueScreensTestSupport.h"

namespace {

using namespace rescue_test;
using korvix::GlobalGameData;
using korvix::ui::LifeHintsShopElement;
using korvix::ui::LifeRefillScreenPanelTypes;
using korvix::ui::LifeRefillScreenStates;
using korvix::ui::UIManager;

class RefillTest : public ::testing::Test {
 protected:
  RescueWorld w;
  std::vector<LifeRefillScreenStates> states;
  int hidden = 0;

  korvix::ui::LifeRefillScreen* Screen() { return w.s.lifeRefill; }
  void Open(LifeRefillScreenPanelTypes panel, bool byHint = false) {
    UIManager::LifeRefillScreenShow(
        panel, [this](LifeRefillScreenStates s) { states.push_back(s); }, [this] { ++hidden; }, byHint);
    w.Settle();
    ASSERT_TRUE(Screen()->IsShown());
  }
  LifeHintsShopElement* Element(int itemId) {
    for (auto& e : Screen()->elements)
      if (e && e->ItemID == itemId) return e.Get();
    return nullptr;
  }
};

TEST_F(RefillTest, TabsAndTheLivesLine) {
  GlobalGameData::SetLifeCount(5);
  GlobalGameData::SetBoosterHintCount(4);
  Open(LifeRefillScreenPanelTypes::Hints, true);
  EXPECT_FALSE(Shown(Screen()->lifesPanel.Get()));
  EXPECT_TRUE(Shown(Screen()->hintsPanel.Get()));
  EXPECT_EQ(Screen()->hintCountText->text, "当前拥有：4");
  EXPECT_NEAR(Screen()->backgroundFaderImg->color.a, 0.87f, 1e-3) << "darker when opened by the hint button";
  GlobalGameData::IncreaseBoosterHint(2);
  EXPECT_EQ(Screen()->hintCountText->text, "当前拥有：6");
  Screen()->lifesPanelToggleBtn->Press();
  EXPECT_TRUE(Shown(Screen()->lifesPanel.Get()));
  EXPECT_FALSE(Shown(Screen()->hintsPanel.Get()));
  EXPECT_EQ(Screen()->timerText->text, "当前拥有：5") << "full lives show the count, not a countdown";

  // A life lost: the countdown, with the hours once it is an hour or more (3725 s reads 1:02:05).
  GlobalGameData::SetLifeCount(4);
  GlobalGameData::OnNextLifeSecsChanged.Invoke(3725.0);
  EXPECT_EQ(Screen()->timerText->text, "下一条生命：1:02:05");
  // The last missing life arrives while the screen is open.
  GlobalGameData::SetLifeCount(5);
  EXPECT_EQ(Screen()->timerText->text, "当前拥有：5");

  Screen()->closeBtn->Press();
  EXPECT_EQ(states, std::vector<LifeRefillScreenStates>{LifeRefillScreenStates::Close});
  w.Settle();
  EXPECT_FALSE(Screen()->IsShown());
  EXPECT_EQ(hidden, 1);
}

TEST_F(RefillTest, BuyingWithCoinsCreditsOnceOrOpensTheFreeCoinsOffer) {
  GlobalGameData::SetLifeCount(1);
  GlobalGameData::SetCoinsCount(300);
  Open(LifeRefillScreenPanelTypes::Lifes);
  auto* three = Element(1);  // 3 lives for 250
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->amountText->text, "+3");
  EXPECT_EQ(three->priceText->text, "250");
  three->buyBtn->Press();
  EXPECT_EQ(GlobalGameData::LifeCount(), 4);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 50);
  EXPECT_EQ(w.prefs().GetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, -1), 4);
  EXPECT_EQ(states, std::vector<LifeRefillScreenStates>{LifeRefillScreenStates::AddLifesSuccess});
  EXPECT_TRUE(three->buyBtn->interactable);
  // Not enough coins: nothing changes and the free coins offer opens over the shop.
  three->buyBtn->Press();
  EXPECT_EQ(GlobalGameData::LifeCount(), 4);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 50);
  EXPECT_EQ(states.size(), 1u);
  w.Settle();
  EXPECT_TRUE(w.s.freeCoins->IsShown());
  EXPECT_TRUE(three->buyBtn->interactable);
}

struct AdCase {
  const char* name;
  int itemId;
  enum { Watch, CloseEarly, Silence, CloseScreen } what;
  int lives, hints;  // after
};

TEST_F(RefillTest, AdvertPacksAreCreditedOnlyForAWatchedAdvertAndCloseStaysLive) {
  const AdCase cases[] = {
      {"life watched", 0, AdCase::Watch, 2, 2},
      {"hint watched", 3, AdCase::Watch, 1, 3},
      {"closed early", 0, AdCase::CloseEarly, 1, 2},
      {"silent advert", 3, AdCase::Silence, 1, 2},
      {"screen closed under the advert", 0, AdCase::CloseScreen, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    platform::Log::StartCapture();
    GlobalGameData::SetLifeCount(1);
    GlobalGameData::SetBoosterHintCount(2);
    Open(c.itemId < 3 ? LifeRefillScreenPanelTypes::Lifes : LifeRefillScreenPanelTypes::Hints);
    auto* e = Element(c.itemId);
    ASSERT_TRUE(e->AdOffered());
    e->adBtn->Press();
    w.Frames(1);
    auto* card = RescueWorld::Card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->AdName(), c.itemId < 3 ? "add_energy_mfzs" : "dj_mfzs");
    EXPECT_FALSE(e->adBtn->interactable);
    EXPECT_FALSE(e->buyBtn->interactable);
    EXPECT_TRUE(Screen()->closeBtn->interactable) << "Close is never dead while an advert runs";
    e->adBtn->Press();  // locked: no second advert
    switch (c.what) {
      case AdCase::Watch: card->Finish(); break;
      case AdCase::CloseEarly: card->Close(); break;
      case AdCase::Silence: w.Seconds(6.5); break;
      case AdCase::CloseScreen:
        Screen()->closeBtn->Press();
        // The answer comes after the screen was closed (when the card did not go with the
        // dropped request).
        if (RescueWorld::Card() == card) card->Finish();
        break;
    }
    w.Frames(2);
    if (c.what == AdCase::Silence && RescueWorld::Card() == card) card->Finish();  // far too late
    w.Settle();
    EXPECT_EQ(GlobalGameData::LifeCount(), c.lives);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), c.hints);
    EXPECT_EQ(w.prefs().GetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, 1), c.lives);
    const bool lifeGranted = c.what == AdCase::Watch && c.itemId < 3;
    EXPECT_EQ(std::count(states.begin(), states.end(), LifeRefillScreenStates::AddLifesSuccess), lifeGranted ? 1 : 0);
    // The purchase statistics go out once the pack is the player's, never for an advert that
    // paid nothing.
    const auto& logged = platform::Log::Captured();
    const auto reported = std::count_if(logged.begin(), logged.end(), [](const std::string& l) {
      return l.starts_with("self_life:") || l.starts_with("buyTip:");
    });
    EXPECT_EQ(reported, c.what == AdCase::Watch ? 1 : 0);
    platform::Log::StopCapture();
    if (c.what != AdCase::CloseScreen) {
      EXPECT_TRUE(e->adBtn->interactable) << "unlocked after the answer";
      Screen()->closeBtn->Press();
      w.Settle();
    }
    EXPECT_FALSE(Screen()->IsShown());
    while (RescueWorld::Card()) {
      RescueWorld::Card()->Close();
      w.Frames(1);
    }
  }
}

TEST(RefillElements, AdvertButtonNeedsBothPublisherAdvertsReadyWhenTheElementStarts) {
  RescueWorld w;
  w.bridge->SetMode(korvix::shell::DesktopAdsMode::NeverReady);
  UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Lifes, nullptr, nullptr, false);
  w.Settle();
  for (auto& e : w.s.lifeRefill->elements)
    if (e->adBtn) { EXPECT_FALSE(e->AdOffered()) << e->ItemID; }
  // Ready later: the elements that have started are not asked again (the hints tab's start
  // when it is first shown, and ask then).
  w.bridge->SetMode(korvix::shell::DesktopAdsMode::Normal);
  w.s.lifeRefill->hintsPanelToggleBtn->Press();
  w.Frames(2);
  w.s.lifeRefill->lifesPanelToggleBtn->Press();
  w.Frames(2);
  for (auto& e : w.s.lifeRefill->elements)
    if (e->adBtn) { EXPECT_EQ(e->AdOffered(), e->ItemID >= 3) << e->ItemID; }
}

}  // namespace
