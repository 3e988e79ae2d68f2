#pragma once
// The shell's advert opener: adverts of the publisher's native service bridge addressed by
// name. With a callback it reports once whether the advert was shown to the end, and tells
// the player when an advert is not ready ("广告准备中") or failed ("视频播放失败").
#include <functional>
#include <string>

namespace Nivra {

class AdManager {
 public:
  static constexpr const char* kLoadMsgAd = "load_msg";
  static constexpr const char* kExitGameAd = "exit_game";

  static AdManager& Instance();

  // True on a development host: adverts are then only logged and every one counts as shown.
  // The desktop build is not one (it shows its own advert card); tools and tests may set it.
  static bool IsDebug;

  bool IsAdReady(const std::string& adName);
  // Opens an advert without waiting for it; any name but "banner" only where the publisher
  // allows that advert in the current level.
  void OpenAd(const std::string& adName);
  // Opens an advert and reports once: true when it was shown to the end, false otherwise.
  void OpenAd(const std::string& adName, std::function<void(bool completed)> callBackFun);

  static void ResetForTests();
};

}  // namespace Nivra
