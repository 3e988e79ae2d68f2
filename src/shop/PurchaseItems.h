#pragma once
// The purchase catalogue: packs of hints and lives bought with coins (local items) and packs of
// coins sold through an app store (store items: standard, a time-limited offer, free for an
// advert). It is read once from the text resource "shop/purchase_items" and handed out as
// read-only views.
//
// The time-limited offer ends at one moment fixed on the first start of the game (now plus the
// offer's length) and kept in the preferences as the decimal tick text of that moment, so
// every later start reads the same end and the offer is never renewed. A stored end that is
// not a date, or one that lies further ahead than the offer could ever last (the device clock
// was set back after it was fixed), is mended to now plus the offer's length and written back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigsLoader.h"
#include "platform/Clock.h"

namespace korvix {

enum class PurchaseLocalProductTypes : int32_t { Hint = 0, Life = 1 };
enum class PurchaseStoreProductTypes : int32_t { Standard = 0, Offer = 1, Ad = 2 };

// "Hint" or "Life".
const char* ToString(PurchaseLocalProductTypes t);
// "hint"/"life" (any other text is a hint) and "standard"/"offer"/"ad" (any other text is
// standard).
PurchaseLocalProductTypes ParseLocalProductType(const std::string& text);
PurchaseStoreProductTypes ParseStoreProductType(const std::string& text);

class IPurchaseItemLocal {
 public:
  virtual ~IPurchaseItemLocal() = default;
  virtual int32_t ID() const = 0;
  virtual PurchaseLocalProductTypes ProductType() const = 0;
  virtual int32_t Amount() const = 0;
  virtual int32_t Price() const = 0;
  virtual bool Ad() const = 0;
};

class IPurchaseItemStore {
 public:
  virtual ~IPurchaseItemStore() = default;
  virtual int32_t ID() const = 0;
  virtual const std::string& StoreID() const = 0;
  virtual PurchaseStoreProductTypes Type() const = 0;
  virtual platform::Ticks EndDate() const = 0;
  virtual int32_t RewardCoins() const = 0;
  virtual bool IsPurchased() const = 0;
  // Offer items only: whether the offer still runs at `now` (false for other types).
  virtual bool IsOfferActive(platform::Ticks now) const = 0;
  // Offer items only: whole seconds left at `now`, never below 0 nor above the offer's length.
  virtual int64_t OfferSecondsLeft(platform::Ticks now) const = 0;
};

class PurchaseLocalItem : public IPurchaseItemLocal {
 public:
  PurchaseLocalItem(int32_t id, PurchaseLocalProductTypes type, int32_t amount, int32_t price, bool ad)
      : mId(id), mType(type), mAmount(amount), mPrice(price), mAd(ad) {}
  int32_t ID() const override { return mId; }
  PurchaseLocalProductTypes ProductType() const override { return mType; }
  int32_t Amount() const override { return mAmount; }
  int32_t Price() const override { return mPrice; }
  bool Ad() const override { return mAd; }

 private:
  int32_t mId;
  PurchaseLocalProductTypes mType;
  int32_t mAmount, mPrice;
  bool mAd;
};

class PurchaseStoreItem : public IPurchaseItemStore {
 public:
  static constexpr const char* SAVEDATA_OFFER_END_DATE = "savedata_offer_end_date";

  PurchaseStoreItem(int32_t id, std::string storeId, PurchaseStoreProductTypes type, int32_t lengthHours,
                    int32_t rewardCoins)
      : mId(id), mStoreId(std::move(storeId)), mType(type), mLengthHours(lengthHours), mRewardCoins(rewardCoins) {}

  // Fixes mEndDate: the moment of loading for every type but an offer, whose end comes from
  // the preferences (fixed and saved there when absent, "0" or broken).
  void Init(platform::Ticks now);

  int32_t ID() const override { return mId; }
  const std::string& StoreID() const override { return mStoreId; }
  PurchaseStoreProductTypes Type() const override { return mType; }
  platform::Ticks EndDate() const override { return mEndDate; }
  int32_t RewardCoins() const override { return mRewardCoins; }
  bool IsPurchased() const override { return mIsPurchased; }
  bool IsOfferActive(platform::Ticks now) const override;
  int64_t OfferSecondsLeft(platform::Ticks now) const override;
  int32_t LengthHours() const { return mLengthHours; }

  // Set by the shop manager once the store has sold this item.
  void MarkPurchased() { mIsPurchased = true; }

 private:
  platform::Ticks LengthTicks() const;
  int32_t mId;
  std::string mStoreId;
  PurchaseStoreProductTypes mType;
  int32_t mLengthHours;
  int32_t mRewardCoins;
  platform::Ticks mEndDate = 0;
  bool mIsPurchased = false;
};

class PurchaseItemsConfig : public IPurchaseItemsConfig {
 public:
  static constexpr const char* RESOURCE_PATH = "shop/purchase_items";

  // The catalogue: read on the first call from the current Services' resources, then the same
  // object. A missing or malformed file is logged and gives an empty catalogue, so screens
  // that look items up find nothing instead of failing.
  static std::shared_ptr<PurchaseItemsConfig> Load();
  // Reads a catalogue from text (newline runs removed first); entries that would hand out
  // coins or take things away (a negative price, amount or reward) are left out and logged.
  // nullptr when the text is not a catalogue.
  static std::shared_ptr<PurchaseItemsConfig> FromText(const std::string& text, platform::Ticks now);
  // Registers Load() as the game state store's catalogue loader.
  static void RegisterLoader();
  // Forgets the loaded catalogue (tests, and a fresh game run).
  static void ResetForTests();
  static const std::shared_ptr<PurchaseItemsConfig>& Current() { return s_current; }

  std::vector<std::shared_ptr<const IPurchaseItemLocal>> GetLocalItems() const override;
  std::vector<std::shared_ptr<const IPurchaseItemStore>> GetStoreItems() const override;

  // First item with this id, or nullptr.
  std::shared_ptr<const IPurchaseItemLocal> FindLocalItem(int32_t id) const;
  std::shared_ptr<PurchaseStoreItem> FindStoreItem(int32_t id) const;

  const std::vector<std::shared_ptr<PurchaseLocalItem>>& LocalItems() const { return mLocalItems; }
  const std::vector<std::shared_ptr<PurchaseStoreItem>>& StoreItems() const { return mStoreItems; }

 private:
  static std::shared_ptr<PurchaseItemsConfig> s_current;
  std::vector<std::shared_ptr<PurchaseLocalItem>> mLocalItems;
  std::vector<std::shared_ptr<PurchaseStoreItem>> mStoreItems;
};

// The catalogue the game state store holds (nullptr before the store has loaded one).
std::shared_ptr<PurchaseItemsConfig> CurrentPurchaseItems();

}  // namespace korvix
