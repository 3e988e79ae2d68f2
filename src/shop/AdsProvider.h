#pragma once
// Advert providers: the operations one offers, and a test provider whose advert is a panel
// with two buttons (complete: Watched, cancel: Canceled), each answering at most once.
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/ui/Selectable.h"
#include "shop/AdTypes.h"

namespace korvix::ads {

using AdShowCallback = std::function<void(AdShowResTypes result, const std::string& text)>;

class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Init() = 0;
  virtual bool AdIsReady(PlacementId placement, AdTypes adType) = 0;
  virtual void ShowAd(PlacementId placement, AdTypes adType, AdShowCallback completeShowCallback) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

// The test panel: Init remembers the callback and shows the panel; either button answers once
// and hides it.
class FakeAdView : public platform::ComponentT<FakeAdView> {
 public:
  platform::Handle<platform::Button> cancelBtn, completeBtn;

  void Init(AdShowCallback onShowCompleteResult);
  void Awake() override { wire(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(cancelBtn);
    m.Remap(completeBtn);
  }

 private:
  void wire();
  void report(AdShowResTypes r);
  AdShowCallback mCallback;
};

class FakeAdsProvider : public IAdsProvider {
 public:
  static constexpr const char* kContainerName = "FakeAdsContainer";
  void Init() override {}
  bool AdIsReady(PlacementId, AdTypes) override { return true; }
  // Places a fresh test panel, stretched over the "FakeAdsContainer" object (made on its own
  // canvas when the scene has none).
  void ShowAd(PlacementId placement, AdTypes adType, AdShowCallback completeShowCallback) override;
  void ShowBanner() override {}
  void HideBanner() override {}
};

// Builds the test panel under parent (inactive until Init).
FakeAdView* CreateFakeAdView(platform::World& world, platform::GameObject* parent);

}  // namespace korvix::ads
