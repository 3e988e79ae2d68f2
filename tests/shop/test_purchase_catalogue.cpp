// The purchase catalogue: reading the file, its defaults and refusals, the shipped data, and
// the dated offer across starts, junk and clock jumps.
#include <gtest/gtest.h>

#include "ShopTestEnv.h"

namespace {

using namespace korvix;
using shop_test::kHour;
using shop_test::kStart;

TEST(PurchaseCatalogue, ReadsFieldsDefaultsAndLeavesOutHarmfulEntries) {
  shop_test::Run run(false);
  platform::Log::StartCapture();
  // Line breaks inside the text (even inside a value) are removed before reading.
  const std::string text = R"({"LocalItems": [
      {"id": 0, "product_type": "life", "amount": 5, "price": 900, "ad": 1},
      {"id": 7, "product_type": "coins?", "amount": 2, "price": 10, "ad": 2},
      {"id": 8, "product_type": "hint", "amount": 1, "price": -50},
      {"id": 9}
    ],
    "StoreItems": [
      {"id": 100, "android_store_id": "com.x.c
oins", "type": "standard", "reward_coins": 1200},
      {"id": 101, "type": "weird"},
      {"id": 102, "type": "ad", "reward_coins": -1},
      {"id": 103, "type": "offer", "length_hours": 48, "unknown_key": true}
    ]})";
  auto cfg = PurchaseItemsConfig::FromText(text, kStart);
  auto lines = platform::Log::StopCapture();
  ASSERT_TRUE(cfg);
  auto local = cfg->GetLocalItems();
  ASSERT_EQ(local.size(), 3u);  // the negative price is left out
  EXPECT_EQ(local[0]->ProductType(), PurchaseLocalProductTypes::Life);
  EXPECT_EQ(local[0]->Amount(), 5);
  EXPECT_EQ(local[0]->Price(), 900);
  EXPECT_TRUE(local[0]->Ad());
  EXPECT_EQ(local[1]->ProductType(), PurchaseLocalProductTypes::Hint);  // any other text is a hint
  EXPECT_FALSE(local[1]->Ad());                                         // only 1 sets the flag
  EXPECT_EQ(local[2]->ID(), 9);
  EXPECT_EQ(local[2]->Amount(), 0);
  EXPECT_EQ(local[2]->Price(), 0);

  auto store = cfg->GetStoreItems();
  ASSERT_EQ(store.size(), 3u);  // the negative reward is left out
  EXPECT_EQ(store[0]->StoreID(), "com.x.coins");
  EXPECT_EQ(store[0]->RewardCoins(), 1200);
  EXPECT_EQ(store[0]->EndDate(), kStart);  // not an offer: the moment of loading
  EXPECT_EQ(store[1]->Type(), PurchaseStoreProductTypes::Standard);
  EXPECT_EQ(store[1]->RewardCoins(), 500);  // default when the entry does not set it
  EXPECT_EQ(store[1]->StoreID(), "");
  EXPECT_EQ(store[2]->Type(), PurchaseStoreProductTypes::Offer);
  EXPECT_EQ(store[2]->EndDate(), kStart + 48 * kHour);
  EXPECT_FALSE(store[2]->IsPurchased());

  int refused = 0;
  for (auto& l : lines) refused += l.find("left out") != std::string::npos;
  EXPECT_EQ(refused, 2);

  // Two calls give two lists holding the same items.
  auto again = cfg->GetLocalItems();
  EXPECT_NE(&again, &local);
  ASSERT_EQ(again.size(), local.size());
  for (size_t i = 0; i < local.size(); ++i) EXPECT_EQ(again[i].get(), local[i].get());
}

TEST(PurchaseCatalogue, MalformedOrMissingFileGivesAnEmptyShop) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"broken json", R"({"LocalItems": [ {"id": 1, )"},
      {"wrong type", R"({"LocalItems": [ {"id": "one"} ]})"},
      {"not an object", R"([1, 2, 3])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop_test::Run run(false);
    platform::Log::StartCapture();
    EXPECT_EQ(PurchaseItemsConfig::FromText(c.text, kStart), nullptr);
    EXPECT_TRUE(platform::Log::CapturedContains("[LevelsData::CreateFromJSON] Wrong json format!!!"));
    platform::Log::StopCapture();
  }
  // Load without any catalogue file: an empty catalogue, loaded once.
  shop_test::Run run(false);
  platform::ServicesConfig cfg;
  cfg.dataDir = run.tmp.path();  // holds no shop folder
  platform::Services bare(cfg, std::make_unique<platform::ManualClock>(kStart));
  auto first = PurchaseItemsConfig::Load();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->GetLocalItems().empty());
  EXPECT_TRUE(first->GetStoreItems().empty());
  EXPECT_EQ(PurchaseItemsConfig::Load(), first);
}

TEST(PurchaseCatalogue, ShippedCatalogueFollowsTheStatisticsRule) {
  shop_test::Run run;
  auto cfg = CurrentPurchaseItems();
  ASSERT_TRUE(cfg) << "the store did not take the shop's catalogue";
  auto local = cfg->GetLocalItems();
  ASSERT_FALSE(local.empty());
  bool anyLife = false, anyHint = false;
  for (auto& item : local) {
    // Screens report ids 0-2 as lives and 3 and up as hints.
    EXPECT_EQ(item->ProductType(), item->ID() < 3 ? PurchaseLocalProductTypes::Life : PurchaseLocalProductTypes::Hint)
        << "item " << item->ID();
    EXPECT_GT(item->Amount(), 0);
    EXPECT_GE(item->Price(), 0);
    anyLife |= item->ProductType() == PurchaseLocalProductTypes::Life;
    anyHint |= item->ProductType() == PurchaseLocalProductTypes::Hint;
    EXPECT_EQ(cfg->FindLocalItem(item->ID()), item) << "ids are unique";
  }
  EXPECT_TRUE(anyLife && anyHint);
}

// The offer end under every stored value: on the first start of the game the key is unset;
// later starts read what an earlier one stored, or junk a person or a fault left there.
TEST(PurchaseCatalogue, OfferEndIsFixedOnceAndSurvivesJunkAndClockJumps) {
  const std::string offer48 = R"({"StoreItems": [{"id": 1, "type": "offer", "length_hours": 48}]})";
  const std::string offer24 = R"({"StoreItems": [{"id": 1, "type": "offer", "length_hours": 24}]})";
  const platform::Ticks fixedEarlier = kStart + 10 * kHour;  // what an earlier start stored
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    const std::string* file;
    platform::Ticks expectEnd;
  };
  const Case cases[] = {
      {"first start", std::nullopt, &offer48, kStart + 48 * kHour},
      {"stored zero means unset", "0", &offer48, kStart + 48 * kHour},
      {"a later start keeps the end even when the file now says 24 h", platform::TicksToText(fixedEarlier), &offer24,
       fixedEarlier},
      {"an end already passed stays passed", platform::TicksToText(kStart - kHour), &offer48, kStart - kHour},
      {"junk text", "tomorrow", &offer48, kStart + 48 * kHour},
      {"digits with spaces", " 12345", &offer48, kStart + 48 * kHour},
      {"negative ticks", "-5", &offer48, kStart + 48 * kHour},
      {"beyond 64 bits", "99999999999999999999999", &offer48, kStart + 48 * kHour},
      {"clock set back after the end was fixed", platform::TicksToText(kStart + 300 * kHour), &offer48,
       kStart + 48 * kHour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop_test::Run run(false);
    if (c.stored) {
      run.prefs().SetString(PurchaseStoreItem::SAVEDATA_OFFER_END_DATE, *c.stored);
      run.prefs().Save();
    }
    auto cfg = PurchaseItemsConfig::FromText(*c.file, kStart);
    ASSERT_TRUE(cfg);
    auto item = cfg->FindStoreItem(1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->EndDate(), c.expectEnd);
    // What the next start will read is the same end, committed to disk.
    EXPECT_EQ(run.OnDiskString(PurchaseStoreItem::SAVEDATA_OFFER_END_DATE, "absent"),
              c.stored && platform::TicksFromText(*c.stored) == c.expectEnd ? *c.stored
                                                                             : platform::TicksToText(c.expectEnd));
    EXPECT_LE(item->OfferSecondsLeft(kStart), 48 * 3600);
  }
}

TEST(PurchaseCatalogue, OfferRunsUntilItsEndAndEveryOfferSharesOneEnd) {
  shop_test::Run run(false);
  auto cfg = PurchaseItemsConfig::FromText(
      R"({"StoreItems": [{"id": 1, "type": "offer", "length_hours": 2}, {"id": 2, "type": "offer", "length_hours": 99},
                         {"id": 3, "type": "standard"}]})",
      kStart);
  ASSERT_TRUE(cfg);
  auto a = cfg->FindStoreItem(1), b = cfg->FindStoreItem(2), s = cfg->FindStoreItem(3);
  EXPECT_EQ(a->EndDate(), kStart + 2 * kHour);
  EXPECT_EQ(b->EndDate(), a->EndDate());  // the first offer fixed the shared end
  struct Case {
    platform::Ticks at;
    bool active;
    int64_t left;
  };
  const Case cases[] = {
      {kStart, true, 7200},
      {kStart + kHour + 30 * platform::kTicksPerSecond, true, 3570},
      {kStart + 2 * kHour - 1, true, 0},
      {kStart + 2 * kHour, false, 0},
      {kStart + 900 * kHour, false, 0},
      {kStart - 5 * kHour, true, 7200},  // clock behind: never more than the offer's length
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a->IsOfferActive(c.at), c.active) << c.at;
    EXPECT_EQ(a->OfferSecondsLeft(c.at), c.left) << c.at;
    EXPECT_FALSE(s->IsOfferActive(c.at));
  }
}

}  // namespace
