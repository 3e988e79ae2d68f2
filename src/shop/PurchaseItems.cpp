/*
 * Turns the catalogue text into shop items and keeps one loaded catalogue in s_current. Load
 * fetches the text from the resources, and FromText parses it into plain records, drops those with
 * a negative price, amount or reward, and builds typed items from the rest. Init then fixes the
 * store items' end dates; until it has run mEndDate is 0 and an offer counts as over. The offer's
 * end outlives the run in the preferences, so building a catalogue can also write to them.
 */
#include "shop/PurchaseItems.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/GlobalGameData.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

namespace {

// The file's records, field names as written in the catalogue.
struct LocalItemRecord {
  int32_t id = 0;
  std::string product_type;
  int32_t amount = 0;
  int32_t price = 0;
  int32_t ad = 0;
};
struct StoreItemRecord {
  int32_t id = 0;
  std::string android_store_id;
  std::string ios_store_id;
  std::string type;
  int32_t length_hours = 0;
  int32_t reward_coins = 500;
};
struct CatalogueRecord {
  std::vector<LocalItemRecord> LocalItems;
  std::vector<StoreItemRecord> StoreItems;
};
SEEKWELL_JSON_FIELDS(LocalItemRecord, id, product_type, amount, price, ad)
SEEKWELL_JSON_FIELDS(StoreItemRecord, id, android_store_id, ios_store_id, type, length_hours, reward_coins)
SEEKWELL_JSON_FIELDS(CatalogueRecord, LocalItems, StoreItems)

constexpr platform::Ticks kTicksPerHour = platform::kTicksPerSecond * 3600;

platform::Ticks NowUtc() {
  if (auto* sv = platform::Services::Get()) return sv->clock().Now();
  return platform::kUnixEpochTicks;
}

// a + b within the dates a tick count can hold.
platform::Ticks AddClamped(platform::Ticks a, platform::Ticks b) {
  // Compares by subtraction so that the test itself cannot overflow: with a at the maximum minus 5
  // and b at 10, a is above the maximum minus 10 and the maximum is returned.
  if (b > 0 && a > platform::kMaxDateTicks - b) return platform::kMaxDateTicks;
  return a + b;
}

}  // namespace

const char* ToString(PurchaseLocalProductTypes t) { return t == PurchaseLocalProductTypes::Life ? "Life" : "Hint"; }

PurchaseLocalProductTypes ParseLocalProductType(const std::string& text) {
  // The match is exact and case-sensitive: "life" gives Life, while "Life" gives Hint.
  return text == "life" ? PurchaseLocalProductTypes::Life : PurchaseLocalProductTypes::Hint;
}

PurchaseStoreProductTypes ParseStoreProductType(const std::string& text) {
  if (text == "offer") return PurchaseStoreProductTypes::Offer;
  if (text == "ad") return PurchaseStoreProductTypes::Ad;
  return PurchaseStoreProductTypes::Standard;
}

// ---- store items ------------------------------------------------------------------------------

platform::Ticks PurchaseStoreItem::LengthTicks() const {
  // A negative length counts as zero hours, so such an offer ends the moment it begins. The
  // widening to 64 bits comes before the multiplication.
  const int64_t hours = std::max<int32_t>(mLengthHours, 0);
  return hours * kTicksPerHour;  // at most 2^31 hours: well inside 64 bits
}

void PurchaseStoreItem::Init(platform::Ticks now) {
  mIsPurchased = false;
  mEndDate = now;
  if (mType != PurchaseStoreProductTypes::Offer) return;
  auto* sv = platform::Services::Get();
  if (!sv) {
    // No preferences in this run: the offer runs from now and is not remembered.
    mEndDate = AddClamped(now, LengthTicks());
    return;
  }
  platform::Prefs& prefs = sv->prefs();
  // The default "0" passes the checks below as an ordinary past date, leaves end at 0 and so gets
  // a fresh end without a warning.
  const std::string stored = prefs.GetString(SAVEDATA_OFFER_END_DATE, "0");
  const auto parsed = platform::TicksFromText(stored);
  // The latest end an offer could have if it began now. For a 24 hour offer fixed at hour 100 the
  // stored end is 124: a start at hour 110 allows up to 134 and keeps 124, but a clock set back to
  // hour 90 allows only 114, so 124 is replaced by 114.
  const platform::Ticks latest = AddClamped(now, LengthTicks());
  // Zero marks an end still to be fixed; the two warning branches leave it so.
  platform::Ticks end = 0;
  if (!parsed || *parsed < 0 || *parsed > platform::kMaxDateTicks) {
    platform::Log::Warn(fmt::format("[PurchaseStoreItem] stored offer end \"{}\" is not a date: the offer runs from now", stored));
  } else if (*parsed > latest) {
    // Further ahead than the offer could last: the device clock went back since the end was
    // fixed (or the value was edited). The offer never lasts longer than its length from now.
    platform::Log::Warn(fmt::format("[PurchaseStoreItem] stored offer end {} lies beyond now plus {} h: cut to {}", *parsed,
                                    mLengthHours, latest));
  } else {
    // An end already in the past is kept too, which is what stops an expired offer from starting
    // again.
    end = *parsed;
  }
  // Only a newly fixed end is written; a usable stored one is left untouched.
  if (end == 0) {
    end = latest;
    prefs.SetString(SAVEDATA_OFFER_END_DATE, platform::TicksToText(end));
    prefs.Save();
  }
  mEndDate = end;
}

bool PurchaseStoreItem::IsOfferActive(platform::Ticks now) const {
  // The end is exclusive: at exactly mEndDate the offer is over.
  return mType == PurchaseStoreProductTypes::Offer && !mIsPurchased && now < mEndDate;
}

int64_t PurchaseStoreItem::OfferSecondsLeft(platform::Ticks now) const {
  // Purchase is not considered here, so a sold offer still counts down; IsOfferActive tells
  // whether it can be shown as running.
  if (mType != PurchaseStoreProductTypes::Offer || now >= mEndDate) return 0;
  // The clock may be set back after Init. If a 24 hour offer is asked about two hours before its
  // start, the difference is 26 hours and the result is held at 86400 seconds.
  const platform::Ticks left = std::min(mEndDate - now, LengthTicks());
  // Rounds down, so during the last partial second this gives 0 while IsOfferActive is still true.
  return left / platform::kTicksPerSecond;
}

// ---- the catalogue ----------------------------------------------------------------------------

std::shared_ptr<PurchaseItemsConfig> PurchaseItemsConfig::s_current;

std::shared_ptr<PurchaseItemsConfig> PurchaseItemsConfig::FromText(const std::string& text, platform::Ticks now) {
  auto parsed = platform::FromJson<CatalogueRecord>(platform::RemoveNewlineRuns(text));
  if (!parsed.ok) {
    platform::Log::Error("[LevelsData::CreateFromJSON] Wrong json format!!!");
    platform::Log::Error(fmt::format("[PurchaseItemsConfig] {}: {}", RESOURCE_PATH, parsed.error));
    return nullptr;
  }
  auto cfg = std::make_shared<PurchaseItemsConfig>();
  for (size_t i = 0; i < parsed.value.LocalItems.size(); ++i) {
    const auto& r = parsed.value.LocalItems[i];
    // Zero is accepted for both; one bad entry is skipped without losing the others.
    if (r.price < 0 || r.amount < 0) {
      platform::Log::Error(fmt::format("[PurchaseItemsConfig] {}: LocalItems[{}] (id {}) has price {} and amount {}: left out",
                                       RESOURCE_PATH, i, r.id, r.price, r.amount));
      continue;
    }
    // Only the value 1 sets the advert flag; any other number leaves it off.
    cfg->mLocalItems.push_back(
        std::make_shared<PurchaseLocalItem>(r.id, ParseLocalProductType(r.product_type), r.amount, r.price, r.ad == 1));
  }
  for (size_t i = 0; i < parsed.value.StoreItems.size(); ++i) {
    const auto& r = parsed.value.StoreItems[i];
    if (r.reward_coins < 0) {
      platform::Log::Error(fmt::format("[PurchaseItemsConfig] {}: StoreItems[{}] (id {}) rewards {} coins: left out",
                                       RESOURCE_PATH, i, r.id, r.reward_coins));
      continue;
    }
    cfg->mStoreItems.push_back(std::make_shared<PurchaseStoreItem>(r.id, r.android_store_id, ParseStoreProductType(r.type),
                                                                   r.length_hours, r.reward_coins));
  }
  // Runs after the filtering, so a rejected offer never touches the stored end, and all items
  // share the same now.
  for (auto& item : cfg->mStoreItems) item->Init(now);
  return cfg;
}

std::shared_ptr<PurchaseItemsConfig> PurchaseItemsConfig::Load() {
  // The empty catalogue kept after a failed read also counts as loaded, so the read is not tried
  // again until ResetForTests.
  if (s_current) return s_current;
  std::optional<std::string> text;
  if (auto* sv = platform::Services::Get()) text = sv->resources().LoadText(RESOURCE_PATH);
  std::shared_ptr<PurchaseItemsConfig> cfg;
  if (text) cfg = FromText(*text, NowUtc());
  else platform::Log::Error(fmt::format("[PurchaseItemsConfig] no catalogue \"{}\": the shop has nothing to sell", RESOURCE_PATH));
  // An empty catalogue rather than none: every screen that looks items up finds nothing.
  s_current = cfg ? cfg : std::make_shared<PurchaseItemsConfig>();
  return s_current;
}

void PurchaseItemsConfig::RegisterLoader() {
  ConfigsLoader::SetPurchaseItemsLoader([]() -> std::shared_ptr<IPurchaseItemsConfig> { return Load(); });
}

// Drops only this reference: whoever still holds the old catalogue keeps it alive, and the next
// Load builds a new one.
void PurchaseItemsConfig::ResetForTests() { s_current.reset(); }

std::vector<std::shared_ptr<const IPurchaseItemLocal>> PurchaseItemsConfig::GetLocalItems() const {
  return {mLocalItems.begin(), mLocalItems.end()};
}

// The list is a new copy but the items are shared, so a later MarkPurchased shows through views
// handed out earlier.
std::vector<std::shared_ptr<const IPurchaseItemStore>> PurchaseItemsConfig::GetStoreItems() const {
  return {mStoreItems.begin(), mStoreItems.end()};
}

std::shared_ptr<const IPurchaseItemLocal> PurchaseItemsConfig::FindLocalItem(int32_t id) const {
  for (const auto& i : mLocalItems)
    if (i->ID() == id) return i;
  return nullptr;
}

// Unlike FindLocalItem this returns a modifiable item, which lets the caller mark it purchased in
// the catalogue itself.
std::shared_ptr<PurchaseStoreItem> PurchaseItemsConfig::FindStoreItem(int32_t id) const {
  for (const auto& i : mStoreItems)
    if (i->ID() == id) return i;
  return nullptr;
}

// Does not load anything itself; the cast also gives nullptr when the store holds another
// implementation of the interface.
std::shared_ptr<PurchaseItemsConfig> CurrentPurchaseItems() {
  return std::dynamic_pointer_cast<PurchaseItemsConfig>(GlobalGameData::PurchaseItemsCfg());
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"PurchaseItemsConfig", &korvix::PurchaseItemsConfig::ResetForTests};
}  // namespace
