#pragma once
// The publisher shell's panels and its place between the game and the publisher's bridge:
// the exit confirmation on the back key, the settings panel (sound, privacy policy, user
// agreement, more games; its sound switch is the game's two switches seen as one), the main panel, the native advert slot that follows the shell's
// panels and the cross-promotion slot that shows only on the start screen.
//
// The shell sits below the game's screens, so what it needs to know about them (is a guide
// panel or a game screen open, what the start/pause button says) and how the game shows a
// short message come in through ShellHooks, which the game's assembly sets. Without hooks no
// screen is open and messages appear as the shell's own short notice.
//
// Leaving through the exit panel saves what the game holds: the app's save request is raised
// (the level controller then writes the level in play; no focus loss is pretended) and the
// player's counters are written and committed before the application exits.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Nivra {

// Base of the shell's panels. Show/Hide also move the native advert and cross-promotion slots.
class UIBase : public platform::Component {
 public:
  virtual void Show();
  virtual void Hide();
  bool IsShown() const;
};

class ExitPanel : public platform::ComponentT<ExitPanel, UIBase> {
 public:
  platform::Handle<platform::Button> CancelBut;    // leave the game
  platform::Handle<platform::Button> ContinueBut;  // back to the game
  platform::Handle<platform::Button> CloseBut;     // back to the game
  void Wire();
  void Start() override { Wire(); }
  void RemapReferences(const platform::CloneMap& m) override;
};

class SettingsPanel : public platform::ComponentT<SettingsPanel, UIBase> {
 public:
  static constexpr const char* MUSICOPEN = "MUSICOPEN";
  platform::Handle<platform::Button> CloseBut, YinSiZhengCe, YongHuXieYi, MusicBut, GengDuoJingCai;
  platform::Handle<platform::GameObject> Open;   // shown while sound is on
  platform::Handle<platform::GameObject> Emial;  // contact line (one store channel only)

  void Wire();
  void Start() override { Wire(); }
  void Show() override;
  // Silences (0) or sounds (1) the game through its own effects and music switches, and shows
  // the mark for the state. 1 turns both on only when both are off.
  void SetAudio(int value);
  // Applies and stores the sound state.
  void SetMusic(int value);
  // The stored sound state (1 when nothing is stored).
  static int StoredMusic();
  // Writes MUSICOPEN from the game's switches: 1 while effects or music are on. The shell
  // calls it when it wakes and on every change of the settings, so the key never tells of a
  // sound that the player does not hear.
  static void SyncStoredMusic();
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void applyChannel();
};

class MainUIPanel : public platform::ComponentT<MainUIPanel> {
 public:
  static constexpr double kPulseDelaySecs = 20.0;
  platform::Handle<platform::Button> SetBut, UpdateBut, StartGame;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool Pulsing() const { return mPulse.IsActive(); }
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void onStartGame();
  void cancelPulse();
  platform::Tween mPulse;
  platform::Handle<MainUIPanel> mSelf;
};

// What the shell asks of the game (every member optional).
struct ShellHooks {
  std::function<bool()> anyGuidePanelShown;                     // a tutorial guide panel is on screen
  std::function<bool()> anyGameScreenOpen;                      // a game screen (popup) is open
  std::function<std::optional<std::string>()> startPauseButton;  // the start/pause screen's button text, if it exists
  std::function<void(const std::string&)> showMessage;          // the game's short message panel
};

enum class ExitChoice { Quit, Continue, Close };

class UIManager : public platform::ComponentT<UIManager> {
 public:
  static constexpr const char* kContinueText = "继续";

  static UIManager* Inst() { return s_inst.Get(); }
  // True only on a development host (the debug panel hides itself elsewhere).
  static bool IsDebug() { return s_isDebug; }
  static bool IsGM() { return s_isDebug; }
  static void SetDebugHost(bool debug) { s_isDebug = debug; }

  static ShellHooks Hooks;

  std::vector<platform::Handle<UIBase>> UIPanel;
  std::map<std::type_index, platform::Handle<UIBase>> DicUIPanel;
  platform::Rect Yuans;  // screen rectangle (pixels, y up) of the native advert
  platform::Rect HuTui;  // screen rectangle of the cross-promotion slot
  platform::Handle<platform::GameObject> YuanCanvas, GuideUI;
  platform::Handle<platform::Text> messageText;  // the shell's own short notice

  bool IsQuit() const { return _isQuit; }

  // The registered panel of that class.
  template <class T>
  T* Get() const {
    auto it = DicUIPanel.find(std::type_index(typeid(T)));
    return it == DicUIPanel.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
  }
  template <class T>
  void Show() {
    if (auto* p = Get<T>()) p->Show();
  }
  template <class T>
  void Hide() {
    if (auto* p = Get<T>()) p->Hide();
  }

  void SetYans(bool state);
  void SetHuTui(bool state);

  // The back key's exit confirmation (what a release of the back key does).
  void OnBackKey();
  // An exit panel button.
  void OnExitChoice(ExitChoice choice);

  // A short message to the player (the game's panel when hooked, else the shell's notice).
  static void ShowMessage(const std::string& text);
  // Everything the game holds, saved and committed now (the app's save request, the counters).
  static void SaveBeforeLeaving();

  // Registers the panels; call after UIPanel is filled (Awake does it when it already is).
  void RegisterPanels();

  static void ResetForTests();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  platform::Task messageTask(double seconds);
  static platform::Handle<UIManager> s_inst;
  static bool s_isDebug;
  bool _isQuit = false;
  bool mSentLoadingShow = false;
};

// Builds the shell on its own overlay canvas above the game's screens: the exit panel, the
// settings panel and (inactive unless asked for) the main panel, plus an event system when the
// world has none. Returns the shell's UIManager.
struct ShellOptions {
  bool showMainPanel = false;
  int sortingOrder = 1000;
};
UIManager* BuildShell(platform::World& world, ShellOptions options = {});

}  // namespace Nivra
