#include "screens/OfferScreen.h"

#include "content/InternetChecker.h"
#include "shop/NivraAdManager.h"

namespace korvix::ui {

void OfferScreen::OnCreate() {
  if (adBtn) adBtn->onClick.Add(this, [this] { onAdBtn(); });
  if (closeBtn) closeBtn->onClick.Add(this, [this] { onCloseBtn(); });
  if (!backButton) backButton = closeBtn;
}

void OfferScreen::OnDestroyHook() {
  InternetChecker::UnregisterButton(adBtn.Get());
  if (adBtn) adBtn->onClick.Remove(this);
  if (closeBtn) closeBtn->onClick.Remove(this);
}

void OfferScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(adBtn);
  m.Remap(closeBtn);
  m.Remap(helpDescrText);
}

void OfferScreen::showOffer(std::function<void(bool advert)> onBtn) {
  mOnBtn = std::move(onBtn);
  const bool ready = Nivra::AdManager::Instance().IsAdReady(kAdName);
  onOpen(ready);
  if (adBtn) adBtn->gameObject()->SetActive(ready);
  if (closeBtn && (closePosWithAd.x != closePosAlone.x || closePosWithAd.y != closePosAlone.y))
    if (auto* rt = closeBtn->gameObject()->GetComponent<platform::RectTransform>())
      rt->SetAnchoredPosition(ready ? closePosWithAd : closePosAlone);
  if (helpDescrText)
    if (auto* parent = helpDescrText->gameObject()->Parent()) parent->SetActive(ready);
  EnableBtns(true);
  // The advert needs the network: locked while it is missing, for as long as the offer shows.
  InternetChecker::RegisterButton(adBtn.Get());
  showScreen(nullptr, kDefaultFade);
}

void OfferScreen::Hide(std::function<void()> complete) {
  InternetChecker::UnregisterButton(adBtn.Get());
  EnableBtns(false);
  hideScreen(std::move(complete));
}

void OfferScreen::EnableBtns(bool enable) {
  if (adBtn) adBtn->interactable = enable;
  if (closeBtn) closeBtn->interactable = enable;
}

void OfferScreen::onAdBtn() {
  // The callback stays: an advert that did not pay out can be tried again.
  if (mOnBtn) mOnBtn(true);
}

void OfferScreen::onCloseBtn() {
  auto cb = std::move(mOnBtn);
  mOnBtn = nullptr;
  if (!cb) return;  // given up already
  if (hidesItselfOnClose()) {
    // The screen goes first; the give-up is reported once it has gone.
    Hide([cb = std::move(cb)] { cb(false); });
    return;
  }
  EnableBtns(false);
  cb(false);
}

}  // namespace korvix::ui
