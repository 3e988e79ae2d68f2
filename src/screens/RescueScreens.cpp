/*
 * Builds five popups in code and wires their controls into the components that run them. Each
 * builder makes an inactive root with a dimmer and a window, adds the screen component, fills the
 * window's body and stores handles to the controls in that component. BuildRescueScreens runs the
 * builders in order and hands the results to the manager in the frame, so the frame has to be
 * built first. The UiLevelOfferScreens methods at the end go the other way at run time: they pass
 * the level controller's calls to UIManager or to the inner object, and turn UIManager's button
 * types back into the controller's own.
 */
#include "screens/RescueScreens.h"

#include <string>

#include "content/InternetChecker.h"
#include "content/Localization.h"
#include "platform/Log.h"
#include "screens/UIManager.h"
#include "shop/ShopManager.h"

namespace korvix::ui {

using korvix::localization::LocalizationManager;
using platform::Color;
using platform::GameObject;
using platform::MakeHandle;
using platform::Vec2;

namespace {

// The text is looked up when a builder runs, so a caption set here keeps the language of that
// moment until something else rewrites it.
std::string L(const char* key) { return LocalizationManager::GetLoca(key); }

constexpr Color kAmountOutline{0.45f, 0.22f, 0.02f, 1};

// The caption of a kit button.
platform::Text* CaptionOf(platform::Button* b) {
  // Depends on the kit naming the caption child "Caption". A null button, or one without that
  // child, gives null.
  GameObject* c = b ? b->gameObject()->Find("Caption") : nullptr;
  return c ? c->GetComponent<platform::Text>() : nullptr;
}

// A screen's root: full screen, inactive until shown, with its dimmer and window.
struct ScreenBase {
  GameObject* root = nullptr;
  platform::Image* dim = nullptr;
  kit::Window w;
};

// Shared first step of the five builders. The dimmer is added before the window because later
// siblings lie on top; in the other order it would darken the window too.
ScreenBase MakeScreenBase(const UiArt& art, GameObject* layer, const std::string& name, Vec2 windowSize,
                          const std::string& title) {
  ScreenBase b;
  b.root = kit::Fill(layer, name);
  b.root->SetActive(false);  // components are wired before the screen first wakes
  b.dim = kit::MakeDimmer(b.root);
  b.w = kit::MakeWindow(art, b.root, "Window", windowSize, title);
  return b;
}

// Fills the two fields the screens have in common. It is a template so that the builder gets its
// own screen type back and can go on to set that type's fields without a cast.
template <class S>
S* Finish(ScreenBase& b, S* screen) {
  screen->backgroundFaderImg = MakeHandle(b.dim);
  screen->windowRt = MakeHandle(b.w.root->GetComponent<platform::RectTransform>());
  return screen;
}

// A big icon at the top of an offer with a soft plate behind it.
void Emblem(const UiArt& art, GameObject* body, const std::string& icon, float y, float size) {
  // The plate is 40 larger than the icon, which leaves a rim of 20 on each side: an icon of 150
  // gets a plate of 190. The anchor is the top edge of the body, so a negative y moves the emblem
  // down.
  GameObject* plate = kit::Node(body, "EmblemPlate", {0.5f, 1}, {0, y}, {size + 40, size + 40});
  kit::AddImage(plate, art.Get("busy_cell"), {1, 0.93f, 0.75f, 0.55f});
  GameObject* ic = kit::Node(plate, "Emblem", {0.5f, 0.5f}, {0, 0}, {size, size});
  kit::AddImage(ic, art.Get(icon));
}

// The explanation under the emblem: a magnifier (the hints it brings) and a wrapped text. The
// text's parent is what shows and hides with the advert button.
platform::Text* HelpLine(const UiArt& art, GameObject* body, float y) {
  // The row is stretched between the body's left and right edges, so its -30 is taken off the
  // body's width, while 120 is a plain height.
  GameObject* help = kit::Node(body, "Help", {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-30, 120});
  GameObject* icon = kit::Node(help, "HintIcon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {84, 84});
  kit::AddImage(icon, art.Get("icon_magnifier"));
  // Stretched over the row, then made 130 narrower and moved 55 right: the text begins 120 from
  // the left (55 + 65) and stops 10 short of the right. The icon ends at 94 (10 + 84), so a wider
  // icon needs both numbers changed.
  GameObject* text = kit::Node(help, "Descr", {0, 0}, {1, 1}, {0.5f, 0.5f}, {55, 0}, {-130, 0});
  auto* t = kit::AddText(text, "", 35, kit::kInk, platform::TextAlign::Center);
  t->wrap = true;
  return t;
}

AddTimeScreen* BuildAddTime(const UiArt& art, GameObject* layer) {
  ScreenBase b = MakeScreenBase(art, layer, "AddTimeScreen", {1000, 660}, L("key_addtimescreen_title"));
  auto* s = Finish(b, b.root->AddComponent<AddTimeScreen>());
  Emblem(art, b.w.body, "icon_clock", -100, 150);
  s->helpDescrText = MakeHandle(HelpLine(art, b.w.body, -215));
  // The caption is a literal, not a localized text; its handle goes to the screen below. The
  // button is 400 wide around x 170 and the close button 300 wide around -230, so they span -30 to
  // 370 and -380 to -80, with 50 between them.
  auto* ad = kit::MakeButton(art, b.w.body, "AdsBtn", "green", "+30", {0.5f, 0}, {170, 80}, {400, 112}, "icon_play");
  auto* close = kit::MakeButton(art, b.w.body, "CloseBtn", "grey", L("key_addtimescreen_close_btn"), {0.5f, 0},
                                {-230, 80}, {300, 100});
  ad->gameObject()->AddComponent<NoInternetBtnHelper>();
  s->adBtn = MakeHandle(ad);
  s->adsBtnText = MakeHandle(CaptionOf(ad));
  s->closeBtn = MakeHandle(close);
  // The first position repeats the one the close button is built at, so the two have to change
  // together. The second keeps the height of 80 and centres the button for when no advert button
  // stands beside it.
  s->closePosWithAd = {-230, 80};
  s->closePosAlone = {0, 80};
  return s;
}

// Same layout as the add-time offer, down to the two close button positions. The difference is the
// advert caption, which is localized here and whose handle is not kept.
BombScreen* BuildBomb(const UiArt& art, GameObject* layer) {
  ScreenBase b = MakeScreenBase(art, layer, "BombScreen", {1000, 660}, L("key_bombscreen_title"));
  auto* s = Finish(b, b.root->AddComponent<BombScreen>());
  Emblem(art, b.w.body, "icon_bomb", -100, 150);
  s->helpDescrText = MakeHandle(HelpLine(art, b.w.body, -215));
  auto* ad = kit::MakeButton(art, b.w.body, "AdBtn", "green", L("key_bombscreen_ad_btn"), {0.5f, 0}, {170, 80},
                             {400, 112}, "icon_play");
  auto* close = kit::MakeButton(art, b.w.body, "CloseBtn", "grey", L("key_bombscreen_close_btn"), {0.5f, 0},
                                {-230, 80}, {300, 100});
  ad->gameObject()->AddComponent<NoInternetBtnHelper>();
  s->adBtn = MakeHandle(ad);
  s->closeBtn = MakeHandle(close);
  s->closePosWithAd = {-230, 80};
  s->closePosAlone = {0, 80};
  return s;
}

// The window gets a blank title because the title text itself becomes levelText, which the screen
// component can then write to.
LifeLoseScreen* BuildLifeLose(const UiArt& art, GameObject* layer) {
  ScreenBase b = MakeScreenBase(art, layer, "LifeLoseScreen", {940, 640}, " ");
  auto* s = Finish(b, b.root->AddComponent<LifeLoseScreen>());
  s->levelText = MakeHandle(b.w.title);
  // A broken heart: the heart with the life it cost.
  GameObject* plate = kit::Node(b.w.body, "HeartPlate", {0.5f, 1}, {0, -110}, {200, 200});
  kit::AddImage(plate, art.Get("busy_cell"), {1, 0.85f, 0.8f, 0.5f});
  GameObject* heart = kit::Node(plate, "Heart", {0.5f, 0.5f}, {0, 0}, {170, 170});
  kit::AddImage(heart, art.Get("icon_heart"), {0.8f, 0.78f, 0.8f, 1});
  // A sibling added after the heart, not its child, so it lies over the heart and doesn't take on
  // the heart's greyish tint.
  GameObject* minus = kit::Node(plate, "Minus", {0.5f, 0.5f}, {0, 4}, {160, 90});
  kit::AddText(minus, "-1", 64, Color::White(), platform::TextAlign::Center, 4, {0.45f, 0.02f, 0.08f, 1});
  GameObject* descr = kit::Node(b.w.body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -230}, {-40, 100});
  auto* d = kit::AddText(descr, L("key_lifelose_descr"), 35, kit::kInk);
  d->wrap = true;
  s->descrText = MakeHandle(d);
  auto* close = kit::MakeButton(art, b.w.body, "CloseBtn", "blue", L("key_lifelose_close_btn"), {0.5f, 0}, {-200, 70},
                                {320, 104});
  auto* replay = kit::MakeButton(art, b.w.body, "ReplayBtn", "green", L("key_lifelose_replay_btn"), {0.5f, 0},
                                 {200, 70}, {360, 112}, "icon_play");
  s->closeBtn = MakeHandle(close);
  s->replayBtn = MakeHandle(replay);
  return s;
}

// One pack of the refill shop: a card with its icon, "+N", an optional advert button and the
// buy button whose caption is the price.
LifeHintsShopElement* BuildShopCard(const UiArt& art, GameObject* panel, int itemId, bool withAd, float x,
                                    const std::string& icon) {
  // The amount and the price are both created empty, and ItemID is what ties the card to its pack.
  // The card hangs from the top of its panel, so a taller header above the cards means moving -392
  // as well.
  GameObject* card = kit::Node(panel, "Item" + std::to_string(itemId), {0.5f, 1}, {x, -392}, {320, 410});
  kit::AddSliced(card, art.Get("panel_dark"));
  GameObject* ic = kit::Node(card, "Icon", {0.5f, 1}, {0, -80}, {120, 120});
  kit::AddImage(ic, art.Get(icon));
  GameObject* amount = kit::Node(card, "Amount", {0.5f, 1}, {0, -172}, {260, 70});
  auto* at = kit::AddText(amount, "", 56, kit::kGold, platform::TextAlign::Center, 4, kAmountOutline);
  at->bold = true;
  auto* e = card->AddComponent<LifeHintsShopElement>();
  e->ItemID = itemId;
  e->amountText = MakeHandle(at);
  // A card without an advert leaves adBtn unset, so code that walks over the cards has to check
  // that handle. The buy button stays at height 58 either way, which keeps the buy buttons of a
  // row in line.
  if (withAd) {
    auto* ad = kit::MakeButton(art, card, "AdBtn", "green", L("key_liferefill_ad_btn"), {0.5f, 0}, {0, 150}, {270, 84},
                               "icon_play");
    ad->gameObject()->AddComponent<NoInternetBtnHelper>();
    e->adBtn = MakeHandle(ad);
    ad->gameObject()->SetActive(false);  // until the element finds the publisher's adverts ready
  }
  auto* buy = kit::MakeButton(art, card, "BuyBtn", "orange", "", {0.5f, 0}, {0, 58}, {270, 88}, "icon_coin");
  e->buyBtn = MakeHandle(buy);
  e->priceText = MakeHandle(CaptionOf(buy));
  return e;
}

// Both tabs share one body. The lives and hints panels each fill it completely and hold their own
// header text at the same place, so just one of them can be visible at a time. This builder
// doesn't choose; the screen does, from the panel type it is shown with.
LifeRefillScreen* BuildLifeRefill(const UiArt& art, GameObject* layer) {
  ScreenBase b = MakeScreenBase(art, layer, "LifeRefillScreen", {1200, 740}, L("key_liferefill_title"));
  auto* s = Finish(b, b.root->AddComponent<LifeRefillScreen>());
  s->isPopup = true;
  GameObject* body = b.w.body;
  // Tabs, each with a gold bar under it while selected.
  auto tab = [&](const char* name, const char* caption, const char* icon, float x, platform::Handle<platform::GameObject>& mark) {
    // One call fills two fields: the button is the return value and the gold bar's handle is
    // written through the reference. The bar is a child of the button and so moves with its tab.
    auto* t = kit::MakeButton(art, body, name, "blue", L(caption), {0.5f, 1}, {x, -50}, {300, 88}, icon);
    GameObject* m = kit::Node(t->gameObject(), "Selected", {0.5f, 0}, {0, -10}, {250, 10});
    // Without a sprite the image is a plain rectangle in the given colour.
    kit::AddImage(m, nullptr, kit::kGold);
    mark = MakeHandle(m);
    return t;
  };
  s->lifesPanelToggleBtn = MakeHandle(tab("LifesTab", "key_liferefill_lifes_tab", "icon_heart", -170, s->lifesTabMark));
  s->hintsPanelToggleBtn = MakeHandle(tab("HintsTab", "key_liferefill_hints_tab", "icon_magnifier", 170, s->hintsTabMark));

  GameObject* lifes = kit::Node(body, "LifesPanel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Child of the lives panel, so it disappears together with the lives cards when the other tab is
  // chosen.
  GameObject* timer = kit::Node(lifes, "Timer", {0.5f, 1}, {0, -135}, {760, 56});
  auto* tt = kit::AddText(timer, "", 40, kit::kInk);
  tt->bold = true;
  s->timerText = MakeHandle(tt);
  GameObject* hints = kit::Node(body, "HintsPanel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  GameObject* count = kit::Node(hints, "Count", {0.5f, 1}, {0, -135}, {760, 56});
  auto* ct = kit::AddText(count, "", 40, kit::kInk);
  ct->bold = true;
  s->hintCountText = MakeHandle(ct);
  s->lifesPanel = MakeHandle(lifes);
  s->hintsPanel = MakeHandle(hints);
  // Catalogue ids 0-2 are the lives packs, 3-5 the hints packs; the smallest of each can be
  // had for an advert.
  const float xs[] = {-350, 0, 350};
  // Each pass adds one lives card and one hints card, so `elements` holds the ids in the order 0,
  // 3, 1, 4, 2, 5. An index into it is not an item id; compare ItemID instead. The cards are 320
  // wide and 350 apart, which leaves gaps of 30.
  for (int i = 0; i < 3; ++i) {
    s->elements.push_back(MakeHandle(BuildShopCard(art, lifes, i, i == 0, xs[i], "icon_heart")));
    s->elements.push_back(MakeHandle(BuildShopCard(art, hints, 3 + i, i == 0, xs[i], "icon_magnifier")));
  }
  // Parented to the window's root and not to the body, so that it is anchored to the corner of the
  // whole window.
  auto* close = kit::MakeRoundButton(art, b.w.root, "CloseBtn", "red", "icon_close", {1, 1}, {-34, -34}, 92);
  s->closeBtn = MakeHandle(close);
  return s;
}

FreeCoinsScreen* BuildFreeCoins(const UiArt& art, GameObject* layer) {
  ScreenBase b = MakeScreenBase(art, layer, "FreeCoinsScreen", {860, 620}, L("key_freecoins_title"));
  auto* s = Finish(b, b.root->AddComponent<FreeCoinsScreen>());
  s->isPopup = true;
  GameObject* body = b.w.body;
  GameObject* coin = kit::Node(body, "Coin", {0.5f, 1}, {-120, -100}, {170, 170});
  kit::AddImage(coin, art.Get("icon_coin"));
  GameObject* amount = kit::Node(body, "Amount", {0.5f, 1}, {110, -100}, {280, 110});
  // The literal is what shows until the screen writes another amount through countText.
  auto* at = kit::AddText(amount, "+200", 84, kit::kGold, platform::TextAlign::Left, 4, kAmountOutline);
  at->bold = true;
  s->countText = MakeHandle(at);
  GameObject* descr = kit::Node(body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -215}, {-80, 90});
  auto* d = kit::AddText(descr, L("key_freecoins_descr"), 38, kit::kInk);
  d->wrap = true;
  auto* get = kit::MakeButton(art, body, "GetBtn", "green", L("key_freecoins_get_btn"), {0.5f, 0}, {0, 76}, {420, 112},
                              "icon_play");
  get->gameObject()->AddComponent<NoInternetBtnHelper>();
  s->getbtn = MakeHandle(get);
  auto* close = kit::MakeRoundButton(art, b.w.root, "CloseBtn", "red", "icon_close", {1, 1}, {-34, -34}, 92);
  s->closebtn = MakeHandle(close);
  // The coin that flies to the coins panel: a copy of the big one, idle until an advert pays.
  GameObject* fly = kit::Node(coin, "FlyingCoin", {0.5f, 0.5f}, {0, 0}, {90, 90});
  // Being a child of the big coin, it starts at that coin's centre, and at 90 against 170 it lies
  // within its outline. Its position is relative to that coin, so a target elsewhere on the canvas
  // has to be converted first.
  kit::AddImage(fly, art.Get("icon_coin"));
  s->coinIcon = MakeHandle(fly);
  return s;
}

}  // namespace

RescueScreens BuildRescueScreens(const UiArt& art, ScreenFrame& frame) {
  RescueScreens r;
  GameObject* layer = frame.screens;
  r.addTime = BuildAddTime(art, layer);
  r.bomb = BuildBomb(art, layer);
  r.lifeLose = BuildLifeLose(art, layer);
  r.lifeRefill = BuildLifeRefill(art, layer);
  r.freeCoins = BuildFreeCoins(art, layer);
  // Without a manager the screens are still built and returned, but the static UIManager calls
  // have no handles to them from here.
  if (UIManager* m = frame.manager) {
    // The manager's fields hold the base type, so the handle type is named explicitly instead of
    // being deduced from the derived pointer.
    m->addTimeScreenUI = MakeHandle<BaseScreen>(r.addTime);
    m->bombScreenUI = MakeHandle<BaseScreen>(r.bomb);
    m->lifeLoseScreenUI = MakeHandle<BaseScreen>(r.lifeLose);
    m->lifeRefillScreenUI = MakeHandle<BaseScreen>(r.lifeRefill);
    m->freeCoinsScreen = MakeHandle<BaseScreen>(r.freeCoins);
  }
  // Set whether or not there is a manager. The lambda captures nothing, so it doesn't depend on
  // `frame` or `r` outliving this call.
  ShopManager::SetFreeCoinsScreenOpener([] { UIManager::FreeCoinsScreenShow(); });
  return r;
}

// --- The level controller's screens -------------------------------------------------------------

void UiLevelOfferScreens::CheckTimerVisibility() { UIManager::CheckTimerVisibility(); }

// Needs no translation, because the inner object speaks the same interface and the same PauseBtn
// type.
void UiLevelOfferScreens::StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) {
  inner().StartPauseScreenShow(std::move(onBtnClick));
}

// Converts the button type on the way back. Everything but AdsBtn counts as closing, so a further
// button type would need its own branch. The callback is moved into the lambda, which doesn't
// refer to this adapter.
void UiLevelOfferScreens::AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) {
  UIManager::AddTimeScreenShow([onBtnClick = std::move(onBtnClick)](AddTimeScreenBtnTypes b) {
    if (onBtnClick) onBtnClick(b == AddTimeScreenBtnTypes::AdsBtn ? AddTimeBtn::AdsBtn : AddTimeBtn::CloseBtn);
  });
}

void UiLevelOfferScreens::AddTimeScreenHide(std::function<void()> hideComplete) {
  UIManager::AddTimeScreenHide(std::move(hideComplete));
}

// Translates like the add-time offer. The manager gets a callable wrapper even if the caller
// passed an empty callback; the emptiness is tested only when a button is pressed.
void UiLevelOfferScreens::BombScreenShow(std::function<void(BombBtn)> onBtnClick) {
  UIManager::BombScreenShow([onBtnClick = std::move(onBtnClick)](BombScreenBtnTypes b) {
    if (onBtnClick) onBtnClick(b == BombScreenBtnTypes::AdBtn ? BombBtn::AdBtn : BombBtn::CloseBtn);
  });
}

void UiLevelOfferScreens::BombScreenHide(std::function<void()> hideComplete) {
  UIManager::BombScreenHide(std::move(hideComplete));
}

// Opens the refill shop directly on its hints tab. The caller's callback is the third argument;
// the second is left null.
void UiLevelOfferScreens::LifeRefillScreenShowHints(std::function<void()> hidden) {
  UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Hints, nullptr, std::move(hidden), true);
}

void UiLevelOfferScreens::OfferScreenEnableBtns(bool enable) { UIManager::OfferScreensEnableBtns(enable); }

// Asks the inner object on each call and keeps no answer, so a change through SetInner counts from
// the next question on.
bool UiLevelOfferScreens::StartOrFinishScreenShowing() const { return inner().StartOrFinishScreenShowing(); }

}  // namespace korvix::ui
