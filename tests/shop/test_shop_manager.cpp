// Purchases: coin packs of lives and hints (paid, credited once and on disk at once, or nothing
// at all), and store purchases with and without a store, late and repeated answers.
#include <gtest/gtest.h>

#include "ShopTestEnv.h"

namespace {

using namespace korvix;
using shop_test::kHour;
using shop_test::kStart;

// Each row starts a fresh run with 1 life and 2 hints, makes one purchase and compares the
// balances in memory and on disk with values worked out from the row.
TEST(ShopManager, BuyLocalItemTable) {
  struct Case {
    const char* name;
    PurchaseLocalProductTypes type;
    int amount, price, coins;
    bool bought;
  };
  const Case cases[] = {
      {"enough coins for lives", PurchaseLocalProductTypes::Life, 5, 900, 1000, true},
      {"exactly enough", PurchaseLocalProductTypes::Life, 5, 900, 900, true},
      {"one coin short", PurchaseLocalProductTypes::Life, 5, 900, 899, false},
      {"hints", PurchaseLocalProductTypes::Hint, 3, 200, 250, true},
      {"hints without coins", PurchaseLocalProductTypes::Hint, 3, 200, 0, false},
      {"a free pack", PurchaseLocalProductTypes::Hint, 1, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop_test::Run run;
    GlobalGameData::SetCoinsCount(c.coins);
    GlobalGameData::SetLifeCount(1);
    GlobalGameData::SetBoosterHintCount(2);
    // Puts the starting balances on disk, so that a refused purchase has known values to be
    // compared with there.
    GlobalGameData::SaveImportant();
    int freeCoinsOpened = 0;
    // Counts how often the shop sends the player to the free coins screen: once for a refusal, not
    // at all for a sale.
    ShopManager::SetFreeCoinsScreenOpener([&] { ++freeCoinsOpened; });

    PurchaseLocalItem item(1, c.type, c.amount, c.price, false);
    EXPECT_EQ(ShopManager::BuyLocalItem(&item), c.bought);

    const bool life = c.type == PurchaseLocalProductTypes::Life;
    // The first row gives 1000 - 900 = 100 coins, 1 + 5 = 6 lives and still 2 hints. One coin
    // short leaves 899, 1 and 2: nothing is taken or given in part.
    const int coins = c.bought ? c.coins - c.price : c.coins;
    const int lives = 1 + (c.bought && life ? c.amount : 0);
    const int hints = 2 + (c.bought && !life ? c.amount : 0);
    EXPECT_EQ(GlobalGameData::CoinsCount(), coins);
    EXPECT_EQ(GlobalGameData::LifeCount(), lives);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), hints);
    EXPECT_EQ(freeCoinsOpened, c.bought ? 0 : 1);
    // A fresh start of the game sees exactly this.
    EXPECT_EQ(run.OnDiskInt(GlobalGameData::SAVEDATA_COINS_COUNTER), coins);
    EXPECT_EQ(run.OnDiskInt(GlobalGameData::SAVEDATA_LIFE_COUNTER), lives);
    EXPECT_EQ(run.OnDiskInt(GlobalGameData::BOOSTER_HINT), hints);
  }
}

TEST(ShopManager, EachPurchaseIsPaidAndCreditedOnce) {
  shop_test::Run run;
  GlobalGameData::SetCoinsCount(1000);
  GlobalGameData::SetBoosterHintCount(0);
  auto cfg = CurrentPurchaseItems();
  ASSERT_TRUE(cfg);
  auto item = cfg->FindLocalItem(4);  // three hints for 200 in the shipped catalogue
  ASSERT_TRUE(item);
  int changes = 0;
  // The address of the counter serves as the key under which the handler is added and later
  // removed.
  GlobalGameData::OnCoinsCountChangedEvent.Add(&changes, [&](int32_t) { ++changes; });
  EXPECT_TRUE(ShopManager::BuyLocalItem(item));
  EXPECT_TRUE(ShopManager::BuyLocalItem(item));
  // One notice for each sale: a price taken in two steps would raise the count above 2.
  EXPECT_EQ(changes, 2);
  // At 200 coins for three hints this is 600 coins and 6 hints. The starting 1000 must cover both
  // prices, or the second purchase would be refused.
  EXPECT_EQ(GlobalGameData::CoinsCount(), 1000 - 2 * item->Price());
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 2 * item->Amount());
  // A null item is refused like any other failed purchase; the cast gives the bare null a definite
  // type.
  EXPECT_FALSE(ShopManager::BuyLocalItem(static_cast<const IPurchaseItemLocal*>(nullptr)));
  // The event outlives this test, and its handler refers to a local variable, so it must be
  // removed before the test returns.
  GlobalGameData::OnCoinsCountChangedEvent.Remove(&changes);
}

// A store that holds its answers until the test gives them.
struct FakeStore : IAppStore {
  std::vector<std::string> asked;
  std::function<void(bool)> done;
  void Purchase(const std::string& id, std::function<void(bool)> cb) override {
    asked.push_back(id);
    // Only the latest callback is kept, and calling it does not clear it, so a test can answer
    // twice or long after the request.
    done = std::move(cb);
  }
};

TEST(ShopManager, StorePurchaseWithoutAStoreFailsAtOnce) {
  shop_test::Run run;
  GlobalGameData::SetCoinsCount(10);
  auto item = std::make_shared<PurchaseStoreItem>(5, "coins.small", PurchaseStoreProductTypes::Standard, 0, 500);
  item->Init(kStart);
  std::vector<bool> results;
  bool presented = false;
  ShopManager::BuyStoreItem(
      item, [&](std::function<void()> go) { presented = true; go(); }, [&](bool ok) { results.push_back(ok); });
  // No frame has run since the call, so the refusal must have come from inside BuyStoreItem.
  EXPECT_EQ(results, std::vector<bool>{false});  // before returning
  EXPECT_FALSE(presented);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 10);
}

// Follows a store purchase step by step: the request, the store's answer, the caller's
// presentation, and the credit once the presentation calls back. The rows vary the answer, and
// each must end with exactly one result.
TEST(ShopManager, StorePurchaseCreditsOnceAfterThePresentation) {
  struct Case {
    const char* name;
    bool paid;
    bool answerTwice;
    bool silent;  // the store never answers
    int coinsAfter;
    bool result;
  };
  const Case cases[] = {
      {"paid", true, false, false, 510, true},
      {"paid, answered twice", true, true, false, 510, true},
      {"refused", false, false, false, 10, false},
      {"no answer: time-out", true, false, true, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop_test::Run run;
    auto store = std::make_shared<FakeStore>();
    ShopManager::SetAppStore(store);
    // Short enough for the silent row to outlast it: that row waits 2.5 seconds.
    ShopManager::StoreTimeoutSecs = 2;
    GlobalGameData::SetCoinsCount(10);
    GlobalGameData::SaveImportant();
    auto item = std::make_shared<PurchaseStoreItem>(5, "coins.small", PurchaseStoreProductTypes::Standard, 0, 500);
    item->Init(kStart);
    std::vector<bool> results;
    std::function<void()> proceed;
    ShopManager::BuyStoreItem(
        item, [&](std::function<void()> go) { proceed = std::move(go); }, [&](bool ok) { results.push_back(ok); });
    // The request reaches the store before BuyStoreItem returns. This must stop the test on
    // failure, because calling an empty done would throw.
    ASSERT_EQ(store->asked, std::vector<std::string>{"coins.small"});
    run.Frames(2);
    if (!c.silent) {
      store->done(c.paid);
      // The second answer contradicts the first: a refusal after a payment must neither cancel the
      // credit nor add a result.
      if (c.answerTwice) store->done(!c.paid);
    }
    run.Frames(2);
    if (c.silent) run.Seconds(2.5);
    if (c.paid && !c.silent) {
      // Nothing is credited while the caller's presentation runs.
      ASSERT_TRUE(proceed);
      EXPECT_EQ(GlobalGameData::CoinsCount(), 10);
      EXPECT_TRUE(results.empty());
      proceed();
      proceed();  // a second call changes nothing
      run.Frames(2);
    }
    // The time-out has already reported failure, so even a paid answer now must leave the 10 coins
    // and the single false result as they are.
    if (c.silent) store->done(true);  // a late answer after the time-out
    run.Frames(2);
    EXPECT_EQ(results, std::vector<bool>{c.result});
    EXPECT_EQ(GlobalGameData::CoinsCount(), c.coinsAfter);
    // The test itself saved only the 10 coins, so 510 on disk shows that the purchase saved its
    // own credit.
    EXPECT_EQ(run.OnDiskInt(GlobalGameData::SAVEDATA_COINS_COUNTER), c.coinsAfter);
    EXPECT_EQ(item->IsPurchased(), c.result);
  }
}

TEST(ShopManager, OfferSellsOnlyBeforeItsEnd) {
  shop_test::Run run;
  auto store = std::make_shared<FakeStore>();
  ShopManager::SetAppStore(store);
  auto cfg = PurchaseItemsConfig::FromText(R"({"StoreItems": [{"id": 9, "android_store_id": "offer.starter",
      "type": "offer", "length_hours": 48, "reward_coins": 3000}]})",
                                           kStart);
  auto offer = cfg->FindStoreItem(9);
  GlobalGameData::SetCoinsCount(0);
  std::vector<bool> results;
  // With a null presentation there is nothing to wait for, and the credit follows the store's
  // answer directly.
  auto buy = [&] { ShopManager::BuyStoreItem(offer, nullptr, [&](bool ok) { results.push_back(ok); }); };

  // The 48 hours count from kStart and the end is exclusive: at exactly 48 hours the offer is
  // refused, and the store is not even asked.
  run.clock->Set(kStart + 48 * kHour);  // the offer has just ended
  buy();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(store->asked.empty());

  run.clock->Set(kStart + 47 * kHour);  // before its end (the clock may also have gone back)
  buy();
  ASSERT_EQ(store->asked.size(), 1u);
  store->done(true);
  run.Frames(3);
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_EQ(GlobalGameData::CoinsCount(), 3000);
  buy();  // bought already: not sold twice
  // The refusal comes at once, with no frame run, and the coins stay at 3000 instead of reaching
  // 6000.
  EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(GlobalGameData::CoinsCount(), 3000);
}

}  // namespace
