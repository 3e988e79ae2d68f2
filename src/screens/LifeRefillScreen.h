#pragma once
// A small shop for lives and hint boosters with two tabs. Each tab holds shop elements that
// sell a catalogue pack for coins or give it for a rewarded advert; the lives tab also counts
// down to the next free life. It opens from the lives panel, from the hint button when no
// hints are left and from the life-loss flow.
//
// Soundness rules kept here (each tested):
//  - while an advert for a pack runs, the packs' buttons are locked, but Close stays live: the
//    player can always leave, and the advert's answer is then dropped (nothing is granted for
//    a screen that is gone, and no answer can arrive twice);
//  - a pack is credited exactly once, on a watched advert or a paid purchase, and saved at once;
//  - a failed, cancelled or unavailable advert, or a purchase without enough coins, costs
//    nothing and unlocks the buttons.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"
#include "screens/ScreenInterfaces.h"
#include "shop/AdsManager.h"
#include "shop/PurchaseItems.h"

namespace korvix::ui {

using LocalItemPtr = std::shared_ptr<const IPurchaseItemLocal>;

// One pack on the refill screen: its amount and price from the catalogue item ItemID, a buy
// button and, where the layout has one, an advert button.
class LifeHintsShopElement : public platform::ComponentT<LifeHintsShopElement> {
 public:
  // The publisher adverts that must both be ready for the advert button to show.
  static constexpr const char* kLifeAdName = "add_energy_mfzs";
  static constexpr const char* kHintAdName = "dj_mfzs";

  platform::Event<LocalItemPtr> OnBuyClickedEvent, OnAdClickedEvent;
  int32_t ItemID = 0;
  platform::Handle<platform::Text> amountText, priceText;
  platform::Handle<platform::Button> adBtn;  // may be absent
  platform::Handle<platform::Button> buyBtn;

  // Fills the element from the catalogue (runs when it starts).
  void Init();
  void EnableElement(bool enable);
  const LocalItemPtr& ItemData() const { return mItemData; }
  bool AdOffered() const { return adBtn && adBtn->gameObject()->ActiveSelf(); }

  void Start() override { Init(); }
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void OnBuyClick();
  void OnAdClick();
  LocalItemPtr mItemData;
  bool mEnabled = true;
};

class LifeRefillScreen : public platform::ComponentT<LifeRefillScreen, BaseScreen>, public ILifeRefillScreen {
 public:
  using PanelTypes = LifeRefillScreenPanelTypes;
  using States = LifeRefillScreenStates;
  static constexpr float kHintFade = 0.87f;
  static constexpr const char* kBuyLog = "kkkkkkkkkkkkkkkkkkkkkkkkkkkkk";

  platform::Handle<platform::Text> timerText, hintCountText;
  platform::Handle<platform::Button> closeBtn, lifesPanelToggleBtn, hintsPanelToggleBtn;
  platform::Handle<platform::GameObject> lifesPanel, hintsPanel;
  std::vector<platform::Handle<LifeHintsShopElement>> elements;
  // Optional marks of the selected tab.
  platform::Handle<platform::GameObject> lifesTabMark, hintsTabMark;

  void Show(PanelTypes showType, std::function<void(States)> onStateCallback, std::function<void()> startHideCallback,
            std::function<void()> hideCallback, bool showByHint) override;
  void Hide();
  void EnableBtns(bool enable);
  void Reinit();

  PanelTypes CurPanelType() const { return mCurPanelType; }
  bool AdRunning() const { return mAdRequest.Pending(); }

  // What the handlers do (public so that the layout's buttons and tests can drive them).
  void OnBuyBtnClick(LocalItemPtr item);
  void OnAdBtnClick(LocalItemPtr item);
  void OnCloseBtn();

  void setScreenType() override {}  // the refill screen leaves the screen type as it is
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void OnHintCountChanged(int32_t count);
  void OnNextLifeSecsChanged(double secs);
  void OnLifeCountChanged(int32_t count);
  void enableElements(bool enable);
  void report(States s);
  void unsubscribe();
  platform::Task adTask(LocalItemPtr item, ads::PlacementId placement);

  std::function<void()> mHideCallback, mStartHideCallback;
  std::function<void(States)> mBtnClickCallback;
  PanelTypes mCurPanelType = PanelTypes::Lifes;
  PanelTypes mLastPanelType = PanelTypes::None;
  ads::AdRequest mAdRequest;
};

}  // namespace korvix::ui
