/*
 * Fakes that write the calls they receive to a Journal they hold by reference, so one journal
 * shared by several of them shows the order across all, and it must outlive them. Most completion
 * callbacks run at once, inside the call that brought them. The callbacks for the end of a level
 * and for the start and finish screens are stored instead, until the test fires them through End,
 * PressOnly, FadeOutEnds, PressPlay or PressFinish.
 */
#pragma once
// Scripted stand-ins for the pieces the main loop drives: a level whose end the test decides,
// screens whose buttons the test presses, a life-loss flow and a restart advert that answer as
// told. Each records what was asked of it, in order, in one shared journal.
#include <functional>
#include <string>
#include <vector>

#include "app/MainFlowPorts.h"
#include "platform/Handle.h"

namespace mainflow_test {

using namespace korvix;

struct Journal {
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  // Counts exact matches of the whole text: after "init", "start", "init", Count("init") is 2 and
  // Count("in") is 0.
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& c : calls) n += c == s;
    return n;
  }
  void Clear() { calls.clear(); }
};

class FakeLevel : public IMainFlowLevel, public platform::Lifetime {
 public:
  explicit FakeLevel(Journal& j) : j(j) {}
  void UnloadUnUsed(std::function<void()> complete) override {
    // Journaled before complete runs, since complete may go straight on to further calls, whose
    // entries must come after this one. The other fakes keep the same order.
    j.Add("unload");
    complete();
  }
  // Counted apart, so preloads leave no trace in the journal's order of calls.
  void Preload() override { ++preloads; }
  void Init(bool, std::function<void()> complete) override {
    j.Add("init");
    complete();
  }
  int preloads = 0;
  void StartGame(std::function<void(MainFlowResults)> finish) override {
    j.Add("start");
    mFinish = std::move(finish);
  }
  bool Playing() const { return static_cast<bool>(mFinish); }
  void End(MainFlowResults r) {
    // The callback is taken out and the member cleared before the call, because the callback may
    // start the next level and store a new one, which clearing afterwards would erase. Playing()
    // is already false while it runs, and a second End without a new StartGame does nothing.
    auto f = std::move(mFinish);
    mFinish = nullptr;
    if (f) f(r);
  }
  Journal& j;

 private:
  std::function<void(MainFlowResults)> mFinish;
};

class FakeScreens : public IMainFlowScreens, public platform::Lifetime {
 public:
  explicit FakeScreens(Journal& j) : j(j) {}
  void CurtainShowNow() override { j.Add("curtain now"); }
  void CurtainShow(std::function<void()> c) override {
    j.Add("curtain show");
    c();
  }
  void CurtainHide(std::function<void()> c) override {
    j.Add("curtain hide");
    c();
  }
  void PreloaderShow(float, float) override { j.Add("preloader show"); }
  void PreloaderHide() override {}
  void PrestartSetProgress(float v) override { progress.push_back(v); }
  void PrestartHide(std::function<void()> c) override {
    j.Add("prestart hide");
    c();
  }
  void StartScreenShow(std::function<void()> onPress, std::function<void()> onPlay) override {
    j.Add("start screen");
    mPress = std::move(onPress);
    mPlay = std::move(onPlay);
  }
  void FinishScreenShow(std::function<void(FinishBtnTypes)> onBtn) override {
    j.Add("finish screen");
    mFinishBtn = std::move(onBtn);
  }
  // The start screen counts as showing while mPlay is held, not mPress, so it still shows between
  // PressOnly and FadeOutEnds.
  bool StartOrFinishScreenShowing() const override { return mPlay || mFinishBtn; }
  void SetHuTui(bool) override { j.Add("hutui"); }

  bool StartShowing() const { return static_cast<bool>(mPlay); }
  bool FinishShowing() const { return static_cast<bool>(mFinishBtn); }
  // The press alone: the screen is still fading out until FadeOutEnds().
  void PressOnly() {
    auto press = std::move(mPress);
    mPress = nullptr;
    if (press) press();
  }
  void FadeOutEnds() {
    auto f = std::move(mPlay);
    mPlay = nullptr;
    if (f) f();
  }
  // The press and the screen gone at once (these screens do not fade).
  void PressPlay() {
    // Both callbacks are taken out before either runs: the press callback already sees the screen
    // gone, and a start screen it opens keeps its own new callbacks. After PressOnly just the play
    // callback is left to run.
    auto press = std::move(mPress);
    auto f = std::move(mPlay);
    mPress = nullptr;
    mPlay = nullptr;
    if (press) press();
    if (f) f();
  }
  void PressFinish(FinishBtnTypes b) {
    // Emptied first, so a finish screen opened from inside the callback stays showing.
    auto f = std::move(mFinishBtn);
    mFinishBtn = nullptr;
    if (f) f(b);
  }
  std::vector<float> progress;
  Journal& j;

 private:
  std::function<void()> mPress, mPlay;
  std::function<void(FinishBtnTypes)> mFinishBtn;
};

class FakeLifeLose : public IMainFlowLifeLose, public platform::Lifetime {
 public:
  explicit FakeLifeLose(Journal& j) : j(j) {}
  void StartLifeLose(LifeLoseRequestTypes req, std::function<void(LifeLoseResultTypes)> complete) override {
    // Any request other than Bomb is journaled as "lifelose time".
    j.Add(req == LifeLoseRequestTypes::Bomb ? "lifelose bomb" : "lifelose time");
    // Answers within the call, so a test must set answer before the flow asks.
    complete(answer);
  }
  LifeLoseResultTypes answer = LifeLoseResultTypes::RestartLevel;
  Journal& j;
};

class FakeAds : public IMainFlowAds, public platform::Lifetime {
 public:
  explicit FakeAds(Journal& j) : j(j) {}
  // Polling leaves no journal entry, and ShowRestartAd does not look at ready: an advert shown
  // while it is false is still recorded and completed.
  bool RestartAdIsReady() override { return ready; }
  void ShowRestartAd(std::function<void()> done) override {
    j.Add("restart ad");
    done();
  }
  bool ready = false;
  Journal& j;
};

}  // namespace mainflow_test
