#pragma once
// Small floating labels that answer the player's taps: a find shows the points it earned
// ("+{0}") rising from the tap point; a mistake shows a miss mark at the tap point with the
// time penalty ("-{0}") rising from it. Both come from fixed pools of prepared icons, so a
// quick series of taps shows several at once (a full pool shows nothing more).
// HintPanel is a toast that pops a short message over everything.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Tween.h"

namespace platform {
class Text;
class RectTransform;
class CanvasGroup;
class Image;
}  // namespace platform

namespace korvix::ui {

class SuccessIcon : public platform::ComponentT<SuccessIcon> {
 public:
  platform::Handle<platform::Text> counterText;
  // A check mark beside the points, shown while the player asks for feedback symbols.
  platform::Handle<platform::GameObject> symbol;
  platform::Sequence mSeq;

  bool IsFree() const { return !gameObject()->ActiveSelf(); }
  void StartAnim(int points);

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(counterText);
    m.Remap(symbol);
  }
};

class SuccessIconsPool : public platform::ComponentT<SuccessIconsPool> {
 public:
  std::vector<platform::Handle<SuccessIcon>> iconsPool;
  platform::Handle<platform::GameObject> CFXM2_ShinyItem;

  // The icon shown, or null when every icon runs.
  SuccessIcon* ShowSuccessIcon(int pointsShow);
  void ResetAll();
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(iconsPool);
    m.Remap(CFXM2_ShinyItem);
  }
};

class missIcon : public platform::ComponentT<missIcon> {
 public:
  platform::Handle<platform::CanvasGroup> cg;
  platform::Handle<platform::RectTransform> textRT;
  platform::Handle<platform::Text> penaltyText;
  // A light rim around the cross, so that its shape reads on any colour of the picture; shown
  // while the player asks for feedback symbols.
  platform::Handle<platform::GameObject> symbolRim;
  platform::Vec2 mDefTextPos{};
  platform::Sequence mSeq;

  bool IsFree() const { return !gameObject()->ActiveSelf(); }
  void ShowMistake(bool showPenalty);

  void Awake() override;
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(cg);
    m.Remap(textRT);
    m.Remap(penaltyText);
    m.Remap(symbolRim);
  }

 private:
  bool mDefKnown = false;
};

class MissIconsPool : public platform::ComponentT<MissIconsPool> {
 public:
  std::vector<platform::Handle<missIcon>> icons;

  // The icon shown, or null when every icon runs. The mistake sound plays in every case.
  missIcon* ShowMissIcon(bool showPenalty);
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(icons); }
};

// The toast: one shared box drawn above everything, built on first use.
class HintPanel : public platform::ComponentT<HintPanel> {
 public:
  static constexpr size_t kFitMaxChars = 17;
  static constexpr float kWideBoxWidth = 500;

  platform::Handle<platform::GameObject> ImageDotween;  // the box
  platform::Handle<platform::Text> text;
  platform::Sequence mSeq;

  // The shared panel of the world (made when missing).
  static HintPanel* Get(platform::World& world);
  // Shows s on the current App's panel.
  static void ShowToast(const std::string& s);

  void Show(const std::string& s);
  bool IsShowing() const;
  // Characters of a UTF-8 text (code points, not bytes).
  static size_t CharCount(const std::string& utf8);

  void OnDestroy() override { mSeq.Kill(); }

 private:
  void build();
  void fit(const std::string& s);
};

// The pools of the game screen, built under a canvas element (overlay coordinates).
struct FeedbackPools {
  SuccessIconsPool* success = nullptr;
  MissIconsPool* miss = nullptr;
};
FeedbackPools BuildFeedbackPools(platform::World& world, platform::GameObject* parent, int successIcons = 6,
                                 int missIcons = 6);

}  // namespace korvix::ui
