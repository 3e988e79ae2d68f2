/*
 * Builds the shell's screens in code and runs them: the exit question, the settings dialog, the
 * start buttons and a short notice. BuildShell creates the panels, assigns and wires their
 * buttons, and lists the two dialogs in a UIManager, which registers them by type. The back key
 * reaches the manager in LateUpdate and may raise the exit question, which freezes game time until
 * OnExitChoice restores it. Sound is shared state: the settings dialog changes the game's
 * switches, and MUSICOPEN in the preferences follows them.
 */
#include "shop/NivraUIManager.h"

#include <fmt/format.h>

#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "shop/NivraAdManager.h"
#include "shop/ShellWidgets.h"

namespace Nivra {

using namespace platform;
using korvix::GlobalGameData;
using korvix::shell::Box;
using korvix::shell::Label;
using korvix::shell::LabelButton;
using korvix::shell::Placed;
using korvix::shell::Stretched;

// Held by the first manager to wake; a later one does not replace it, and OnDestroy clears it only
// for the manager that holds it.
Handle<UIManager> UIManager::s_inst;
bool UIManager::s_isDebug = false;
ShellHooks UIManager::Hooks;

namespace {

template <class T>
void RemapAll(const CloneMap& m, T& first) {
  m.Remap(first);
}
// Remaps one handle and recurses on the rest until the single-argument overload ends it, so
// handles of different types can share one call.
template <class T, class... R>
void RemapAll(const CloneMap& m, T& first, R&... rest) {
  m.Remap(first);
  RemapAll(m, rest...);
}

// Null while no services exist; callers test for it and then use defaults or skip the write.
Prefs* CurrentPrefs() {
  auto* sv = Services::Get();
  return sv ? &sv->prefs() : nullptr;
}

}  // namespace

// ---- UIBase -----------------------------------------------------------------------------------

bool UIBase::IsShown() const { return gameObject() && gameObject()->ActiveInHierarchy(); }

// An open panel brings up the load_msg native advert and takes the cross-promotion away; Hide does
// the reverse. Without a manager only the panel itself changes.
void UIBase::Show() {
  gameObject()->SetActive(true);
  if (auto* ui = UIManager::Inst()) {
    ui->SetYans(true);
    ui->SetHuTui(false);
  }
}

// SetHuTui(true) is only a request here: the cross-promotion returns if the game's own screens
// allow it.
void UIBase::Hide() {
  gameObject()->SetActive(false);
  if (auto* ui = UIManager::Inst()) {
    ui->SetYans(false);
    ui->SetHuTui(true);
  }
}

// ---- exit panel -------------------------------------------------------------------------------

void ExitPanel::Wire() {
  // Makes one click handler per choice. The manager is looked up at the moment of the click, so a
  // press after it has gone does nothing.
  auto choose = [](ExitChoice c) {
    return [c] {
      if (auto* ui = UIManager::Inst()) ui->OnExitChoice(c);
    };
  };
  // CancelBut is the button that leaves the game: it is labelled Quit and sends ExitChoice::Quit.
  // Staying is the job of the other two.
  if (CancelBut) CancelBut->onClick.Add(this, choose(ExitChoice::Quit));
  if (ContinueBut) ContinueBut->onClick.Add(this, choose(ExitChoice::Continue));
  if (CloseBut) CloseBut->onClick.Add(this, choose(ExitChoice::Close));
}

void ExitPanel::RemapReferences(const CloneMap& m) { RemapAll(m, CancelBut, ContinueBut, CloseBut); }

// ---- settings panel ---------------------------------------------------------------------------

int SettingsPanel::StoredMusic() {
  auto* prefs = CurrentPrefs();
  const int v = prefs ? prefs->GetInt(MUSICOPEN, 1) : 1;
  return v == 0 ? 0 : 1;  // anything but 0 counts as on
}

// The shell's one sound switch and the game's two (effects, music) are one setting seen twice:
// the game's switches are what the sound manager plays by, and MUSICOPEN holds whether any of
// them is on. So the shell never mutes the mixer itself - it sets the game's switches - and
// every change of them, from wherever it comes, writes MUSICOPEN again.
void SettingsPanel::SyncStoredMusic() {
  auto* prefs = CurrentPrefs();
  if (!prefs) return;
  // One audible switch is enough: effects off with music on stores 1, and only both off stores 0.
  const int audible = (GlobalGameData::SoundsEnabled() || GlobalGameData::MusicEnabled()) ? 1 : 0;
  // Skips the write and the save when nothing changed. HasKey is needed because a missing key
  // reads as the default 1, which would look like a match and leave the key unwritten.
  if (prefs->HasKey(MUSICOPEN) && prefs->GetInt(MUSICOPEN, 1) == audible) return;
  prefs->SetInt(MUSICOPEN, audible);
  prefs->Save();
}

// Call this after the buttons are assigned, since an empty handle is skipped and would stay
// without a handler.
void SettingsPanel::Wire() {
  Handle<SettingsPanel> self = MakeHandle(this);
  if (CloseBut) CloseBut->onClick.Add(this, [self] {
      if (self) self->Hide();
    });
  if (YinSiZhengCe) YinSiZhengCe->onClick.Add(this, [] {
      Log::Info("隐私");
      PublisherBridge::Get().OpenPrivacyPolicy();
    });
  if (YongHuXieYi) YongHuXieYi->onClick.Add(this, [] {
      Log::Info("用户");
      PublisherBridge::Get().OpenUserAgreement();
    });
  if (MusicBut) MusicBut->onClick.Add(this, [self] {
      if (!self) return;
      // The toggle starts from the stored value, not from what the dialog shows: 1 becomes 0, and
      // 0 becomes 1.
      const int next = StoredMusic() == 1 ? 0 : 1;
      self->SetMusic(next);
      Log::Info(std::string("音量：") + (next == 1 ? "开" : "关"));
    });
  if (GengDuoJingCai) GengDuoJingCai->onClick.Add(this, [] {
      Log::Info("更多精彩");
      PublisherBridge::Get().OpenMoreGames();
    });
  applyChannel();
}

// The name is compared exactly, and each of the two extras belongs to one channel. On a channel
// called "desktop" both stay hidden.
void SettingsPanel::applyChannel() {
  const std::string channel = PublisherBridge::Get().ChannelName();
  if (GengDuoJingCai) GengDuoJingCai->gameObject()->SetActive(channel == "oppo");
  if (Emial) Emial->SetActive(channel == "vivo");
}

// Channel and sound are read again at every opening, since either may have changed while the
// dialog was closed. Should the stored value and the game's switches disagree, SetAudio brings the
// switches into line with the stored one.
void SettingsPanel::Show() {
  UIBase::Show();
  applyChannel();
  SetAudio(StoredMusic());
}

void SettingsPanel::SetAudio(int value) {
  const bool on = value != 0;
  if (!on) {
    // Silence: both of the game's switches off (each saves and is heard at once).
    if (GlobalGameData::SoundsEnabled()) GlobalGameData::SetSoundsEnabled(false);
    // Going silent from both on takes two changes. After the first, music is still audible and a
    // sync still yields 1; the second brings it to 0.
    if (GlobalGameData::MusicEnabled()) GlobalGameData::SetMusicEnabled(false);
  } else if (!GlobalGameData::SoundsEnabled() && !GlobalGameData::MusicEnabled()) {
    // Sound on from silence: both on. With one of them on already the player's finer choice
    // in the options stays as it is.
    GlobalGameData::SetSoundsEnabled(true);
    // Example: with effects on and music off, a value of 1 enters neither branch, so music stays
    // off and only the mark is updated.
    GlobalGameData::SetMusicEnabled(true);
  }
  if (Open) Open->SetActive(on);
}

// Any non-zero value counts as 1. The key is written here as well because SetAudio may find the
// switches already right and change nothing, in which case no sync follows.
void SettingsPanel::SetMusic(int value) {
  value = value == 0 ? 0 : 1;
  SetAudio(value);
  if (auto* prefs = CurrentPrefs()) {
    prefs->SetInt(MUSICOPEN, value);
    prefs->Save();
  }
}

void SettingsPanel::RemapReferences(const CloneMap& m) {
  RemapAll(m, CloseBut, YinSiZhengCe, YongHuXieYi, MusicBut, GengDuoJingCai, Open, Emial);
}

// ---- main panel -------------------------------------------------------------------------------

void MainUIPanel::Start() {
  mSelf = MakeHandle(this);
  // Starts from a known state: no pulse pending and the update button at its normal size.
  cancelPulse();
  if (auto* ui = UIManager::Inst()) ui->SetHuTui(true);
  if (UpdateBut) UpdateBut->gameObject()->SetActive(false);
  Handle<MainUIPanel> self = mSelf;
  if (StartGame) StartGame->onClick.Add(this, [self] {
      if (self) self->onStartGame();
    });
  if (SetBut) SetBut->onClick.Add(this, [] {
      Log::Info("设置按钮");
      if (auto* ui = UIManager::Inst()) ui->Show<SettingsPanel>();
    });
}

void MainUIPanel::onStartGame() {
  Log::Info("开始游戏");
  cancelPulse();
  if (UpdateBut) UpdateBut->gameObject()->SetActive(true);
  if (auto* ui = UIManager::Inst()) ui->SetHuTui(false);
  // The pulse belongs to the button (which stays on screen), not to this panel, which hides now.
  if (UpdateBut) {
    // The delayed call holds a handle, not a pointer, so it can tell when the button has been
    // destroyed in the meantime.
    Handle<GameObject> button = MakeHandle(UpdateBut->gameObject());
    auto& tw = App::Get()->tweens();
    mPulse = tw.DelayedCall(static_cast<float>(kPulseDelaySecs), [button] {
      if (!button) return;
      Log::Error("播放动画");
      // Grows to 1.2 in one second and back in the next, without end; cancelPulse is what stops
      // it.
      App::Get()->tweens().Scale(button.Get(), 1.2f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    });
    mPulse.SetLink(button.Get());
  }
  gameObject()->SetActive(false);
}

// Stops both stages: the call still waiting and the loop already running on the button. The scale
// is reset because a killed loop leaves the button wherever it was, say at 1.13.
void MainUIPanel::cancelPulse() {
  mPulse.Kill();
  if (UpdateBut && App::Get()) {
    App::Get()->tweens().KillAll(UpdateBut->gameObject());
    UpdateBut->gameObject()->SetLocalScale({1, 1});
  }
}

// Leaves the pulse alone on purpose: onStartGame hides this panel right after scheduling it, so
// cancelling here would end the pulse before it began.
void MainUIPanel::OnDisable() {}

void MainUIPanel::OnDestroy() { mPulse.Kill(); }

void MainUIPanel::RemapReferences(const CloneMap& m) { RemapAll(m, SetBut, UpdateBut, StartGame); }

// ---- the shell manager ------------------------------------------------------------------------

void UIManager::Awake() {
  if (!s_inst) s_inst = MakeHandle(this);
  // When the manager is added by BuildShell the panel list is still empty at this point, so this
  // call registers nothing and BuildShell calls again once the list is filled.
  RegisterPanels();
  // MUSICOPEN follows the game's sound switches from the start and on every change.
  SettingsPanel::SyncStoredMusic();
  GlobalGameData::OnSettingsChangedEvent.Add(this, [] { SettingsPanel::SyncStoredMusic(); });
}

void UIManager::RegisterPanels() {
  // Makes repeated calls harmless: it acts once, on the first call that finds panels listed.
  if (!DicUIPanel.empty() || UIPanel.empty()) return;
  Log::Info(fmt::format("[Nivra::UIManager] registering {} panels", UIPanel.size()));
  // The key is the panel's real class, not UIBase. Empty handles are skipped, and of two panels of
  // one class the first is kept.
  for (auto& p : UIPanel)
    if (p) DicUIPanel.emplace(std::type_index(typeid(*p.Get())), p);
  if (!mSentLoadingShow) {
    mSentLoadingShow = true;
    korvix::TJ::inst().app_loading_show();
  }
}

void UIManager::OnDestroy() {
  GlobalGameData::OnSettingsChangedEvent.Remove(this);
  if (s_inst.Raw() == this) s_inst.Reset();
}

// Forgets the manager, the debug flag and the hooks, but destroys no objects.
void UIManager::ResetForTests() {
  s_inst.Reset();
  s_isDebug = false;
  Hooks = {};
}

void UIManager::RemapReferences(const CloneMap& m) {
  m.Remap(UIPanel);
  // The registry holds its own handles beside those in UIPanel, so both must be redirected to the
  // clones; the type keys stay valid.
  for (auto& [type, p] : DicUIPanel) m.Remap(p);
  RemapAll(m, YuanCanvas, GuideUI, messageText);
}

void UIManager::SetYans(bool state) {
  auto& bridge = PublisherBridge::Get();
  if (state) bridge.OpenNativeAd(AdManager::kLoadMsgAd, Yuans);
  else bridge.CloseAd(AdManager::kLoadMsgAd);
}

// The argument is a wish, and three conditions can veto it: no start button reported, a game
// screen open, or a button that reads kContinueText. A missing startPauseButton hook therefore
// hides the promotion, while a missing anyGameScreenOpen hook counts as no screen open. Whenever
// the result is no, the promotion is closed, even if it was not showing.
void UIManager::SetHuTui(bool state) {
  const auto startPause = Hooks.startPauseButton ? Hooks.startPauseButton() : std::nullopt;
  const bool noScreen = !(Hooks.anyGameScreenOpen && Hooks.anyGameScreenOpen());
  const bool show = state && startPause.has_value() && noScreen && *startPause != kContinueText;
  auto& bridge = PublisherBridge::Get();
  if (show) bridge.OpenCrossPromotion(HuTui);
  else bridge.CloseCrossPromotion();
  Log::Error(fmt::format("互推:{}::{}::{}", show ? "True" : "False",
                         startPause ? "StartPauseScreen(" + *startPause + ")" : std::string("null"),
                         noScreen ? "True" : "False"));
}

void UIManager::LateUpdate() {
  Input& in = app().input();
  if (!in.BackPressed()) return;
  // The press is consumed even when OnBackKey then decides to do nothing. A desktop advert card
  // takes the key in its Update, ahead of this.
  in.ConsumeBack();
  OnBackKey();
}

// The checks run from the most specific owner of the key to the least: guide panel, game screen,
// the publisher's own exit dialog, an exit question already open, and last a new question.
void UIManager::OnBackKey() {
  if (Hooks.anyGuidePanelShown && Hooks.anyGuidePanelShown()) return;
  // A game screen that is open handles the back key itself (or ignores it).
  if (Hooks.anyGameScreenOpen && Hooks.anyGameScreenOpen()) return;
  auto& bridge = PublisherBridge::Get();
  if (bridge.HasExitDialog()) {
    bridge.OpenExitDialog();
    return;
  }
  // Back on the exit question is the top-most thing's own back: it closes the question.
  if (_isQuit) {
    OnExitChoice(ExitChoice::Close);
    return;
  }
  // The player may well leave from here without touching a button: keep what they have.
  korvix::GlobalGameData::SaveImportant();
  if (auto* prefs = CurrentPrefs()) prefs->Save();
  // This form of OpenAd waits for no result, so the question appears whether or not an advert
  // does.
  AdManager::Instance().OpenAd(AdManager::kExitGameAd);
  SetYans(false);
  _isQuit = true;
  Show<ExitPanel>();
  // Time stands still while the question is up; OnExitChoice is the counterpart that sets the
  // scale back to 1.
  app().SetTimeScale(0);
}

void UIManager::OnExitChoice(ExitChoice choice) {
  switch (choice) {
    case ExitChoice::Quit: Log::Info("退出游戏"); break;
    case ExitChoice::Continue: Log::Info("继续游戏"); break;
    case ExitChoice::Close: Log::Info("关闭界面"); break;
  }
  // Every choice closes the question, restarts time and clears _isQuit. Quit does so before
  // saving, so the save handlers do not run with time frozen.
  Hide<ExitPanel>();
  app().SetTimeScale(1);
  _isQuit = false;
  if (choice == ExitChoice::Quit) {
    SaveBeforeLeaving();
    PublisherBridge::Get().ExitApplication();
  }
}

void UIManager::SaveBeforeLeaving() {
  // The game saves the level in play when there is one (no focus loss is pretended: the
  // session clock and whatever else follows the focus stay as they are)...
  if (auto* app = App::Get()) app->OnSaveRequest.Invoke();
  // ...and the counters held in memory are written whatever the handlers did.
  korvix::GlobalGameData::SaveImportant();
  // A failed save is logged and does not hold up the exit.
  if (auto* prefs = CurrentPrefs())
    if (!prefs->Save()) Log::Error("[Nivra::UIManager] the preferences could not be saved before exiting");
}

void UIManager::ShowMessage(const std::string& text) {
  Log::Info("[Nivra] " + text);
  // An installed hook replaces the shell's own notice entirely; without a hook or a manager the
  // text reaches only the log.
  if (Hooks.showMessage) {
    Hooks.showMessage(text);
    return;
  }
  auto* ui = Inst();
  if (!ui || !ui->messageText) return;
  ui->messageText->SetText(text);
  ui->messageText->gameObject()->Parent()->SetActive(true);
  // Ends the previous notice's timer. Otherwise, with messages at 0 s and 1.5 s, the first timer
  // would hide the second message at 2 s; this way it stays until 3.5 s.
  ui->StopTask("message");
  ui->StartTask(ui->messageTask(2.0), "message");
}

Task UIManager::messageTask(double seconds) {
  // Real time, so the notice also disappears while the exit question holds the time scale at 0.
  co_await WaitRealtime(seconds);
  if (messageText) messageText->gameObject()->Parent()->SetActive(false);
}

// ---- assembly ---------------------------------------------------------------------------------

namespace {

const Color kDim{0, 0, 0, 0.6f};
const Color kPanel{0.16f, 0.13f, 0.2f, 0.97f};
const Color kGood{0.22f, 0.55f, 0.3f, 1};
const Color kPlain{0.3f, 0.3f, 0.4f, 1};
const Color kBad{0.7f, 0.25f, 0.2f, 1};

// Returns the inner box, where callers put their controls; the full-screen root to activate or
// hide is its parent. The title is 150 narrower than the box, 510 for a width of 660, which leaves
// room for the X in the corner.
GameObject* Dialog(World& w, GameObject* parent, const std::string& name, Vec2 size, const std::string& title) {
  GameObject* root = Stretched(w, parent, name);
  Box(root, kDim);  // blocks presses to what lies below
  GameObject* box = Placed(w, root, "Box", {0.5f, 0.5f}, {0, 0}, size);
  Box(box, kPanel);
  GameObject* head = Placed(w, box, "Title", {0.5f, 1}, {0, -16}, {size.x - 150, 60});
  auto* t = Label(w, head, title, 30, {1, 0.92f, 0.7f, 1});
  t->bold = true;
  return box;
}

}  // namespace

// The order counts: each panel gets its buttons before Wire and is hidden after it, and the
// manager comes last, when the panels it lists exist.
UIManager* BuildShell(World& w, ShellOptions options) {
  Canvas* canvas = CreateCanvas(w, "YuanCanvas", korvix::shell::kShellReference, 0.5f, options.sortingOrder);
  GameObject* root = canvas->gameObject();
  if (!EventSystem::Current(w)) w.CreateObject("EventSystem", root)->AddComponent<EventSystem>();

  // Exit confirmation.
  GameObject* exitBox = Dialog(w, root, "ExitPanel", {660, 300}, "退出游戏？ Leave the game?");
  GameObject* exitObj = exitBox->Parent();
  GameObject* exitNote = Placed(w, exitBox, "Note", {0.5f, 0.5f}, {0, 20}, {500, 50});
  Label(w, exitNote, "你的进度会被保存 · Your progress is kept", 22, {0.85f, 0.85f, 0.9f, 1});
  auto* exitPanel = exitObj->AddComponent<ExitPanel>();
  exitPanel->CancelBut = MakeHandle(LabelButton(w, exitBox, "CancelBut", "退出 Quit", {0, 0}, {40, 36}, {220, 70}, kBad));
  exitPanel->ContinueBut =
      MakeHandle(LabelButton(w, exitBox, "ContinueBut", "继续 Continue", {1, 0}, {-40, 36}, {220, 70}, kGood));
  exitPanel->CloseBut = MakeHandle(LabelButton(w, exitBox, "CloseBut", "X", {1, 1}, {-10, -10}, {56, 56}, kPlain));
  exitPanel->Wire();
  exitObj->SetActive(false);

  // Settings.
  GameObject* setBox = Dialog(w, root, "SettingsPanel", {600, 460}, "设置 Settings");
  GameObject* setObj = setBox->Parent();
  auto* settings = setObj->AddComponent<SettingsPanel>();
  settings->CloseBut = MakeHandle(LabelButton(w, setBox, "CloseBut", "X", {1, 1}, {-10, -10}, {56, 56}, kPlain));
  Button* music = LabelButton(w, setBox, "MusicBut", "声音 Sound", {0.5f, 1}, {-60, -100}, {300, 64}, kPlain);
  settings->MusicBut = MakeHandle(music);
  // The "off" face lies under the "on" mark, so it shows exactly while the mark is hidden.
  GameObject* off = Placed(w, setBox, "Closed", {0.5f, 1}, {150, -100}, {110, 64});
  Box(off, kBad)->raycastTarget = false;
  Label(w, off, "关 Off", 24);
  GameObject* open = Placed(w, setBox, "Open", {0.5f, 1}, {150, -100}, {110, 64});
  Box(open, kGood)->raycastTarget = false;
  Label(w, open, "开 On", 24);
  settings->Open = MakeHandle(open);
  settings->YinSiZhengCe =
      MakeHandle(LabelButton(w, setBox, "YinSiZhengCe", "隐私政策 Privacy", {0.5f, 1}, {0, -184}, {420, 60}, kPlain));
  settings->YongHuXieYi =
      MakeHandle(LabelButton(w, setBox, "YongHuXieYi", "用户协议 Terms", {0.5f, 1}, {0, -260}, {420, 60}, kPlain));
  settings->GengDuoJingCai =
      MakeHandle(LabelButton(w, setBox, "GengDuoJingCai", "更多精彩 More games", {0.5f, 1}, {0, -336}, {420, 60}, kPlain));
  GameObject* mail = Placed(w, setBox, "Emial", {0.5f, 0}, {0, 20}, {520, 40});
  Label(w, mail, "联系我们 Contact: support@seekwell.example", 20, {0.85f, 0.85f, 0.9f, 1});
  settings->Emial = MakeHandle(mail);
  settings->Wire();
  setObj->SetActive(false);

  // Main panel: start and settings buttons; the update button waits outside it.
  GameObject* mainObj = Placed(w, root, "MainUIPanel", {1, 1}, {-20, -20}, {240, 160});
  auto* mainPanel = mainObj->AddComponent<MainUIPanel>();
  mainPanel->StartGame = MakeHandle(LabelButton(w, mainObj, "StartGame", "开始游戏 Play", {0.5f, 1}, {0, 0}, {240, 70}, kGood));
  mainPanel->SetBut = MakeHandle(LabelButton(w, mainObj, "SetBut", "设置 Settings", {0.5f, 0}, {0, 0}, {240, 70}, kPlain));
  // A child of the root, not of mainObj, so it stays visible after onStartGame hides the main
  // panel.
  mainPanel->UpdateBut = MakeHandle(LabelButton(w, root, "UpdateBut", "更新 Update", {1, 1}, {-20, -20}, {180, 60}, kPlain));
  mainPanel->UpdateBut->gameObject()->SetActive(false);
  mainObj->SetActive(options.showMainPanel);

  // The shell's own short notice.
  GameObject* note = Placed(w, root, "Message", {0.5f, 0}, {0, 120}, {640, 64});
  Box(note, {0.05f, 0.05f, 0.08f, 0.85f})->raycastTarget = false;
  Text* noteText = Label(w, note, "", 26);
  note->SetActive(false);

  auto* ui = root->AddComponent<UIManager>();
  ui->YuanCanvas = MakeHandle(root);
  ui->messageText = MakeHandle(noteText);
  // The main panel is not listed, so looking up a panel by type finds just these two.
  ui->UIPanel = {MakeHandle<UIBase>(exitPanel), MakeHandle<UIBase>(settings)};
  // Falls back to 1280 by 720 while the canvas has no width yet. At that size Yuans is a
  // full-width strip 108 high, and HuTui is a 180 square at x 1080, y 270, which leaves 20 free at
  // the right edge.
  const Vec2 size = canvas->PixelRect().w > 0 ? Vec2{canvas->PixelRect().w, canvas->PixelRect().h} : Vec2{1280, 720};
  ui->Yuans = {0, 0, size.x, size.y * 0.15f};
  ui->HuTui = {size.x - 200, size.y * 0.5f - 90, 180, 180};
  ui->RegisterPanels();
  return ui;
}

}  // namespace Nivra

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"Nivra::UIManager", &Nivra::UIManager::ResetForTests};
}  // namespace
