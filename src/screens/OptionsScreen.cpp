/*
 * Runs the options popup and builds its layout of two pages in one window, the main one and the
 * accessibility one. OnCreate wires the buttons once and fits the window to the publisher channel.
 * Show then loads the stored settings into the switches while they are disconnected, reconnects
 * them and opens on the main page. From there each flip or tap-target press goes straight to the
 * stored settings, so closing has nothing left to apply.
 */
#include "screens/OptionsScreen.h"

#include <string>

#include "content/Localization.h"
#include "core/AccessSettings.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "screens/UiKit.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using korvix::localization::LocalizationManager;
using platform::GameObject;
using platform::MakeHandle;
using platform::Vec2;
using GGD = korvix::GlobalGameData;

void OptionsScreen::OnCreate() {
  isPopup = true;
  // Both channel lines go off first and at most one comes back on below, so an unknown channel
  // shows neither.
  if (auto* b = GengDuoJingCai.Get()) b->gameObject()->SetActive(false);
  if (auto* e = Email.Get()) e->SetActive(false);
  const std::string channel = platform::PublisherBridge::Get().ChannelName();
  if (channel == MORE_GAMES_CHANNEL) {
    if (auto* b = GengDuoJingCai.Get()) {
      b->gameObject()->SetActive(true);
      // Listeners are added under this as their key, the same key with which OnDestroyHook takes
      // them off.
      b->onClick.Add(this, [] {
        platform::Log::Info("更多精彩");
        platform::PublisherBridge::Get().OpenMoreGames();
      });
    }
  } else if (channel == CONTACT_CHANNEL) {
    if (auto* e = Email.Get()) e->SetActive(true);
  } else if (auto* w = windowRt.Get()) {
    // Neither of the channel's lines: the window closes up over the place they would take.
    const platform::Vec2 size = w->sizeDelta();
    // Only the height changes. The cut is relative to the current size, so it must run once per
    // screen; a second pass would take the line's height off again.
    w->SetSizeDelta({size.x, size.y - kChannelLineHeight});
  }
  if (auto* b = policyPrivacyBtn.Get()) b->onClick.Add(this, [] {
      platform::Log::Info("隐私");
      platform::PublisherBridge::Get().OpenPrivacyPolicy();
    });
  if (auto* b = userAgreement.Get()) b->onClick.Add(this, [] {
      platform::Log::Info("用户");
      platform::PublisherBridge::Get().OpenUserAgreement();
    });
  // Closing only hides the screen, since every switch has already stored its value when it was
  // flipped.
  if (auto* b = okBtn.Get()) b->onClick.Add(this, [this] { hideScreen(nullptr); });
  if (auto* b = restorePurchasesBtn.Get()) b->onClick.Add(this, [] {});  // no purchases to restore
  if (auto* p = restorePurchasesPanelGO.Get()) p->SetActive(false);
  if (auto* p = RemoveAdPanelGO.Get()) p->SetActive(false);
  if (auto* b = accessBtn.Get()) b->onClick.Add(this, [this] { ShowAccessPage(true); });
  if (auto* b = accessBackBtn.Get()) b->onClick.Add(this, [this] { ShowAccessPage(false); });
  // The index is captured by value, so each button keeps its own step: the third one sets step 2.
  // The highlight is redrawn after the setting has changed, because it is read back from there.
  for (size_t i = 0; i < tapTargetBtns.size(); ++i)
    if (auto* b = tapTargetBtns[i].Get()) b->onClick.Add(this, [this, i] {
        AccessSettings::SetTapTargets(static_cast<int32_t>(i));
        refreshTapTargets();
      });
  // A back button assigned by the layout is kept; otherwise OK takes that role.
  if (!backButton) backButton = okBtn;
}

// Exactly one page is meant to show, and the shared title follows it. The step buttons are
// refreshed in both directions, so their highlight matches the stored step whenever the page comes
// up.
void OptionsScreen::ShowAccessPage(bool show) {
  if (auto* p = mainPage.Get()) p->SetActive(!show);
  if (auto* p = accessPage.Get()) p->SetActive(show);
  if (auto* t = titleText.Get())
    t->text = LocalizationManager::GetLoca(show ? "key_access_title" : "key_options_title");
  refreshTapTargets();
}

void OptionsScreen::refreshTapTargets() {
  for (size_t i = 0; i < tapTargetBtns.size(); ++i) {
    auto* b = tapTargetBtns[i].Get();
    if (!b) continue;
    // Compared with the step in force, not with the last press: at step 1 the middle button gets
    // the lit sprite and the other two the unlit one. A button whose graphic is not an image, or a
    // screen without both sprites, keeps its look.
    const bool chosen = static_cast<int32_t>(i) == Access::TapTargetStep();
    // The chosen step lights up; pressing it again changes nothing.
    if (auto* img = dynamic_cast<platform::Image*>(b->targetGraphic.Get()))
      if (stepOnSprite && stepOffSprite) img->sprite = chosen ? stepOnSprite : stepOffSprite;
  }
}

void OptionsScreen::OnDestroyHook() {
  // The switches are handled apart from the plain buttons below, because subscribe holds the one
  // list of them.
  subscribe(false);
  // This list has to match the buttons that OnCreate wires; one added there needs an entry here,
  // or its listener would outlive the screen.
  for (auto* b : {GengDuoJingCai.Get(), policyPrivacyBtn.Get(), userAgreement.Get(), okBtn.Get(), restorePurchasesBtn.Get(),
                  accessBtn.Get(), accessBackBtn.Get()})
    if (b) b->onClick.Remove(this);
  for (auto& h : tapTargetBtns)
    if (auto* b = h.Get()) b->onClick.Remove(this);
}

// Each handle to an object inside the screen needs a line here, or a clone would keep pointing
// into the screen it was copied from. The step sprites are art and not part of the object tree, so
// they are not remapped.
void OptionsScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(soundsToggle);
  m.Remap(musicToggle);
  m.Remap(vibroToggle);
  m.Remap(restorePurchasesBtn);
  m.Remap(okBtn);
  m.Remap(policyPrivacyBtn);
  m.Remap(userAgreement);
  m.Remap(restorePurchasesPanelGO);
  m.Remap(RemoveAdPanelGO);
  m.Remap(GengDuoJingCai);
  m.Remap(Email);
  m.Remap(mainPage);
  m.Remap(accessPage);
  m.Remap(accessBtn);
  m.Remap(accessBackBtn);
  for (auto& h : tapTargetBtns) m.Remap(h);
  m.Remap(contrastToggle);
  m.Remap(symbolsToggle);
  m.Remap(motionToggle);
  m.Remap(largeTextToggle);
  m.Remap(titleText);
}

// Adding and removing walk the same table, so a new switch needs only one entry to get both. The
// handlers are plain function pointers, which works because none of them captures anything or
// needs the screen.
void OptionsScreen::subscribe(bool on) {
  struct Link {
    ToggleBtn* toggle;
    void (*handler)(bool);
  };
  for (const Link l : {Link{soundsToggle.Get(), &onSoundsToggle}, Link{musicToggle.Get(), &onMusicToggle},
                       Link{vibroToggle.Get(), &onVibroToggle},
                       Link{contrastToggle.Get(), [](bool v) { AccessSettings::SetHighContrast(v); }},
                       Link{symbolsToggle.Get(), [](bool v) { AccessSettings::SetSymbolFeedback(v); }},
                       Link{motionToggle.Get(), [](bool v) { AccessSettings::SetReducedMotion(v); }},
                       Link{largeTextToggle.Get(), [](bool v) { AccessSettings::SetLargeText(v); }}}) {
    // A layout may leave a switch out; its empty handle is passed over here and when the values
    // are loaded.
    if (!l.toggle) continue;
    if (on) l.toggle->OnValueChangedEvent.Add(this, l.handler);
    else l.toggle->OnValueChangedEvent.Remove(this);
  }
}

void OptionsScreen::DoShow(std::function<void()> complete) { Show(std::move(complete)); }

void OptionsScreen::Show(std::function<void()> complete) {
  if (auto* b = restorePurchasesBtn.Get()) b->gameObject()->SetActive(false);
  // The stored values go onto the switches with nothing listening, so opening changes nothing.
  subscribe(false);
  struct Load {
    ToggleBtn* toggle;
    bool value;
  };
  // The accessibility values come from one reference to the current settings, the other three from
  // the global game data. A new switch needs an entry here as well as in subscribe, or it would
  // open with a stale position.
  const Access::Values& a = Access::Current();
  for (const Load l : {Load{soundsToggle.Get(), GGD::SoundsEnabled()}, Load{musicToggle.Get(), GGD::MusicEnabled()},
                       Load{vibroToggle.Get(), GGD::VibroEnabled()}, Load{contrastToggle.Get(), a.highContrast},
                       Load{symbolsToggle.Get(), a.symbols}, Load{motionToggle.Get(), a.reducedMotion},
                       Load{largeTextToggle.Get(), a.largeText}}) {
    if (!l.toggle) continue;
    l.toggle->SetValue(l.value);
    l.toggle->Deactivate(l.value);
  }
  // Listening starts again only once all switches hold their values. As the earlier removal ran
  // first, opening the screen repeatedly never leaves two listeners on one switch, which would run
  // its handler twice per flip.
  subscribe(true);
  // Every opening starts on the main page, even if the screen was last closed on the accessibility
  // page.
  ShowAccessPage(false);
  showScreen(std::move(complete), kDefaultFade);
}

void OptionsScreen::onSoundsToggle(bool value) {
  GGD::SetSoundsEnabled(value);
  AudioManager::SetMute(GGD::SoundsEnabled());
}

void OptionsScreen::onMusicToggle(bool value) {
  GGD::SetMusicEnabled(value);
  platform::Log::Info(std::string("onMusicToggle:") + (value ? "True" : "False"));
  AudioManager::SetMuteBgm(GGD::MusicEnabled());
}

void OptionsScreen::onVibroToggle(bool value) { GGD::SetVibroEnabled(value); }

// --- Layout ---------------------------------------------------------------------------------

namespace {

std::string L(const char* key) { return LocalizationManager::GetLoca(key); }

// One face of a switch: the pill of its state with the state's word on the free side.
platform::Button* SwitchFace(const UiArt& art, GameObject* parent, const std::string& name, bool on) {
  // As large as the switch node that holds it, so the on and off faces cover the same spot; the
  // word gets a half 84 units wide.
  GameObject* o = kit::Node(parent, name, {0.5f, 0.5f}, {0, 0}, {168, 84});
  auto* img = kit::AddImage(o, art.Get(on ? "toggle_on" : "toggle_off"), platform::Color::White(), true);
  auto* b = o->AddComponent<platform::Button>();
  b->targetGraphic = MakeHandle<platform::Graphic>(img);
  o->AddComponent<SoundClickOnBtn>();
  // The knob sits right when on, left when off; the word takes the other half.
  GameObject* label = kit::Node(o, "Caption", {on ? 0.f : 0.5f, 0}, {on ? 0.5f : 1.f, 1}, {0.5f, 0.5f},
                                {on ? 8.f : -8.f, 2}, {0, 0});
  kit::AddText(label, L(on ? "key_options_on" : "key_options_off"), 34, platform::Color::White(),
               platform::TextAlign::Center, 2.5f);
  return b;
}

// A plate of one row with its name: after an icon, or from the left edge without one; the
// name takes the room left of `rightRoom`.
GameObject* Row(const UiArt& art, GameObject* body, const std::string& name, const std::string& icon,
                const std::string& caption, float y, float rightRoom) {
  // Hung from the top of the page and stretched across it, 40 units narrower, which leaves 20 on
  // each side.
  GameObject* row = kit::Node(body, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-40, 104});
  kit::AddSliced(row, art.Get("panel_dark"), {1, 1, 1, 0.16f});
  float left = 28;
  if (!icon.empty()) {
    GameObject* ic = kit::Node(row, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {22, 0}, {80, 80});
    kit::AddImage(ic, art.Get(icon));
    // The icon ends at 22 + 80 = 102, and a gap of 22 puts the name at 124.
    left = 124;
  }
  // With the pivot on the left edge, the position is where the name starts, and the negative width
  // takes off both sides. In a switch row with an icon, 124 + 216 = 340 units of the row's width
  // are kept from the name.
  GameObject* label = kit::Node(row, "Label", {0, 0}, {1, 1}, {0, 0.5f}, {left, 0}, {-(left + rightRoom), -10});
  auto* t = kit::AddText(label, caption, 44, kit::kInk, platform::TextAlign::Left);
  // The name stays on one line, as the plate has a fixed height.
  t->wrap = false;
  return row;
}

// A row of the switches: icon, name and the two faces of its switch, on a soft plate.
ToggleBtn* SwitchRow(const UiArt& art, GameObject* body, const std::string& name, const std::string& icon,
                     const std::string& caption, float y) {
  // The 216 units kept free on the right are the switch's 168 plus a gap of 24 on either side of
  // it.
  GameObject* row = Row(art, body, name, icon, caption, y, 216);
  GameObject* sw = kit::Node(row, "Switch", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {168, 84});
  auto* toggle = sw->AddComponent<ToggleBtn>();
  toggle->OnBtn = MakeHandle(SwitchFace(art, sw, "OnBtn", true));
  toggle->OffBtn = MakeHandle(SwitchFace(art, sw, "OffBtn", false));
  // Gives the switch a definite state until Show loads the stored one.
  toggle->SetValue(false);
  return toggle;
}

}  // namespace

OptionsScreen* BuildOptionsScreen(const UiArt& art, GameObject* layer) {
  GameObject* root = kit::Fill(layer, "OptionsScreen");
  root->SetActive(false);  // components are wired before the screen first wakes
  platform::Image* dim = kit::MakeDimmer(root);
  kit::Window w = kit::MakeWindow(art, root, "Window", {860, 916}, L("key_options_title"));
  GameObject* body = w.body;
  GameObject* window = w.root;
  // The accessibility page takes the body's place while it shows.
  GameObject* access = kit::Node(window, "Access", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -22}, {-72, -124});
  // Hidden until asked for. The area leaves 36 units at each side of the window, 84 above, where
  // the title is, and 40 below: the 124 taken off the height is split evenly, then shifted down by
  // 22.
  access->SetActive(false);

  auto* s = root->AddComponent<OptionsScreen>();
  s->mainPage = MakeHandle(body);
  s->accessPage = MakeHandle(access);
  s->titleText = MakeHandle(w.title);
  s->isPopup = true;  // before the first show, which runs before the screen wakes
  s->backgroundFaderImg = MakeHandle(dim);
  s->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());
  // Rows on both pages step down by 116 units, a plate of 104 and a gap of 12: -18, -134, -250,
  // -366 and, on the accessibility page, -482.
  s->soundsToggle = MakeHandle(SwitchRow(art, body, "SoundsRow", "icon_sound", L("key_options_sound"), -18));
  s->musicToggle = MakeHandle(SwitchRow(art, body, "MusicRow", "icon_music", L("key_options_music"), -134));
  s->vibroToggle = MakeHandle(SwitchRow(art, body, "VibroRow", "icon_vibro", L("key_options_vibro"), -250));

  // The way to the accessibility page.
  GameObject* accessRow = Row(art, body, "AccessRow", "", L("key_options_access"), -366, 256);
  s->accessBtn = MakeHandle(kit::MakeButton(art, accessRow, "AccessBtn", "blue", L("key_access_open"), {1, 0.5f},
                                            {-124, 0}, {200, 84}));

  // The two pages, side by side.
  s->policyPrivacyBtn = MakeHandle(
      kit::MakeButton(art, body, "PrivacyBtn", "blue", L("key_options_privacy"), {0.5f, 1}, {-190, -526}, {340, 92}));
  // The two centres are 380 apart and each button is 340 wide, leaving 40 between them.
  s->userAgreement = MakeHandle(
      kit::MakeButton(art, body, "AgreementBtn", "blue", L("key_options_agreement"), {0.5f, 1}, {190, -526}, {340, 92}));

  // Where the channel has one: more games, or the contact note (never both).
  s->GengDuoJingCai = MakeHandle(kit::MakeButton(art, body, "MoreGamesBtn", "orange", L("key_options_more_games"),
                                                 {0.5f, 1}, {0, -630}, {420, 88}));
  // Its top is at -590 and it is 80 high, so its middle falls at -630, the height given to the
  // more-games button. The two can share the place because OnCreate turns on at most one.
  GameObject* contact = kit::Node(body, "Email", {0, 1}, {1, 1}, {0.5f, 1}, {0, -590}, {-60, 80});
  auto* ct = kit::AddText(contact, L("key_options_contact"), 30, kit::kInk);
  ct->wrap = true;
  s->Email = MakeHandle(contact);

  // Fixed to the bottom of the body, while the rows hang from its top, so the two groups keep
  // their own edges when the height changes.
  s->okBtn = MakeHandle(kit::MakeButton(art, body, "OkBtn", "green", L("key_ok_btn"), {0.5f, 0}, {0, 56}, {320, 104}));

  // The accessibility page: the tap-target steps, four switches and the way back.
  GameObject* tapRow = Row(art, access, "TapTargetsRow", "", L("key_access_tap"), -18, 3 * 116 + 24);
  // The step buttons are all built grey; refreshTapTargets needs both sprites to mark the chosen
  // one.
  s->stepOnSprite = art.Get("button_blue");
  s->stepOffSprite = art.Get("button_grey");
  // One caption per step, in step order. If the step count grows, the array needs more keys, since
  // missing ones would be null, and the row needs more room than the three buttons it reserves.
  const char* stepKeys[Access::kTapTargetSteps] = {"key_access_tap_off", "key_access_tap_large", "key_access_tap_larger"};
  for (int i = 0; i < Access::kTapTargetSteps; ++i) {
    // Counted from the right edge so that the last step is nearest to it: the three land at -312,
    // -196 and -80. A pitch of 116 for buttons 108 wide leaves 8 between them.
    const float x = -24 - 56 - static_cast<float>(Access::kTapTargetSteps - 1 - i) * 116;
    // The order of insertion matters: a button's index in this list is the step it sets.
    s->tapTargetBtns.push_back(MakeHandle(kit::MakeButton(art, tapRow, "Step" + std::to_string(i), "grey",
                                                          L(stepKeys[i]), {1, 0.5f}, {x, 0}, {108, 84})));
  }
  s->contrastToggle = MakeHandle(SwitchRow(art, access, "ContrastRow", "", L("key_access_contrast"), -134));
  s->symbolsToggle = MakeHandle(SwitchRow(art, access, "SymbolsRow", "", L("key_access_symbols"), -250));
  s->motionToggle = MakeHandle(SwitchRow(art, access, "MotionRow", "", L("key_access_motion"), -366));
  s->largeTextToggle = MakeHandle(SwitchRow(art, access, "LargeTextRow", "", L("key_access_text"), -482));
  // Given the same offsets and size as OK on the main page, so the way out stays in a familiar
  // place.
  s->accessBackBtn = MakeHandle(
      kit::MakeButton(art, access, "BackBtn", "green", L("key_access_back"), {0.5f, 0}, {0, 56}, {320, 104}));
  // The screen is returned still inactive, fully wired and waiting for its first Show.
  return s;
}

}  // namespace korvix::ui
