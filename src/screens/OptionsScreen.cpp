#include "screens/OptionsScreen.h"

#include <string>

#include "content/Localization.h"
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
  if (auto* b = GengDuoJingCai.Get()) b->gameObject()->SetActive(false);
  if (auto* e = Email.Get()) e->SetActive(false);
  const std::string channel = platform::PublisherBridge::Get().ChannelName();
  if (channel == MORE_GAMES_CHANNEL) {
    if (auto* b = GengDuoJingCai.Get()) {
      b->gameObject()->SetActive(true);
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
  if (auto* b = okBtn.Get()) b->onClick.Add(this, [this] { hideScreen(nullptr); });
  if (auto* b = restorePurchasesBtn.Get()) b->onClick.Add(this, [] {});  // no purchases to restore
  if (auto* p = restorePurchasesPanelGO.Get()) p->SetActive(false);
  if (auto* p = RemoveAdPanelGO.Get()) p->SetActive(false);
  if (!backButton) backButton = okBtn;
}

void OptionsScreen::OnDestroyHook() {
  subscribe(false);
  for (auto* b : {GengDuoJingCai.Get(), policyPrivacyBtn.Get(), userAgreement.Get(), okBtn.Get(), restorePurchasesBtn.Get()})
    if (b) b->onClick.Remove(this);
}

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
}

void OptionsScreen::subscribe(bool on) {
  struct Link {
    ToggleBtn* toggle;
    void (*handler)(bool);
  };
  for (const Link l : {Link{soundsToggle.Get(), &onSoundsToggle}, Link{musicToggle.Get(), &onMusicToggle},
                       Link{vibroToggle.Get(), &onVibroToggle}}) {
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
  for (const Load l : {Load{soundsToggle.Get(), GGD::SoundsEnabled()}, Load{musicToggle.Get(), GGD::MusicEnabled()},
                       Load{vibroToggle.Get(), GGD::VibroEnabled()}}) {
    if (!l.toggle) continue;
    l.toggle->SetValue(l.value);
    l.toggle->Deactivate(l.value);
  }
  subscribe(true);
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

// A row of the switches: icon, name and the two faces of its switch, on a soft plate.
ToggleBtn* SwitchRow(const UiArt& art, GameObject* body, const std::string& name, const std::string& icon,
                     const std::string& caption, float y) {
  GameObject* row = kit::Node(body, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-40, 104});
  kit::AddSliced(row, art.Get("panel_dark"), {1, 1, 1, 0.16f});
  GameObject* ic = kit::Node(row, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {22, 0}, {80, 80});
  kit::AddImage(ic, art.Get(icon));
  GameObject* label = kit::Node(row, "Label", {0, 0}, {1, 1}, {0, 0.5f}, {124, 0}, {-340, -10});
  auto* t = kit::AddText(label, caption, 44, kit::kInk, platform::TextAlign::Left);
  t->wrap = false;
  GameObject* sw = kit::Node(row, "Switch", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {168, 84});
  auto* toggle = sw->AddComponent<ToggleBtn>();
  toggle->OnBtn = MakeHandle(SwitchFace(art, sw, "OnBtn", true));
  toggle->OffBtn = MakeHandle(SwitchFace(art, sw, "OffBtn", false));
  toggle->SetValue(false);
  return toggle;
}

}  // namespace

OptionsScreen* BuildOptionsScreen(const UiArt& art, GameObject* layer) {
  GameObject* root = kit::Fill(layer, "OptionsScreen");
  root->SetActive(false);  // components are wired before the screen first wakes
  platform::Image* dim = kit::MakeDimmer(root);
  kit::Window w = kit::MakeWindow(art, root, "Window", {860, 800}, L("key_options_title"));
  GameObject* body = w.body;

  auto* s = root->AddComponent<OptionsScreen>();
  s->isPopup = true;  // before the first show, which runs before the screen wakes
  s->backgroundFaderImg = MakeHandle(dim);
  s->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());
  s->soundsToggle = MakeHandle(SwitchRow(art, body, "SoundsRow", "icon_sound", L("key_options_sound"), -18));
  s->musicToggle = MakeHandle(SwitchRow(art, body, "MusicRow", "icon_music", L("key_options_music"), -134));
  s->vibroToggle = MakeHandle(SwitchRow(art, body, "VibroRow", "icon_vibro", L("key_options_vibro"), -250));

  // The two pages, side by side.
  s->policyPrivacyBtn = MakeHandle(
      kit::MakeButton(art, body, "PrivacyBtn", "blue", L("key_options_privacy"), {0.5f, 1}, {-190, -410}, {340, 92}));
  s->userAgreement = MakeHandle(
      kit::MakeButton(art, body, "AgreementBtn", "blue", L("key_options_agreement"), {0.5f, 1}, {190, -410}, {340, 92}));

  // Where the channel has one: more games, or the contact note (never both).
  s->GengDuoJingCai = MakeHandle(kit::MakeButton(art, body, "MoreGamesBtn", "orange", L("key_options_more_games"),
                                                 {0.5f, 1}, {0, -514}, {420, 88}));
  GameObject* contact = kit::Node(body, "Email", {0, 1}, {1, 1}, {0.5f, 1}, {0, -474}, {-60, 80});
  auto* ct = kit::AddText(contact, L("key_options_contact"), 30, kit::kInk);
  ct->wrap = true;
  s->Email = MakeHandle(contact);

  s->okBtn = MakeHandle(kit::MakeButton(art, body, "OkBtn", "green", L("key_ok_btn"), {0.5f, 0}, {0, 56}, {320, 104}));
  return s;
}

}  // namespace korvix::ui
