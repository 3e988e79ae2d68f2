#pragma once
// The backend for tests, bots and benchmarks: no window, no sound card, a fixed time step so
// that runs are exact and repeatable. Input is pushed by the caller through App::input().
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"

namespace platform {

// Draws nothing but keeps count, knows texture sizes (from PNG headers) and measures text
// with fixed metrics, so that layout code behaves as with a window.
class HeadlessRenderer : public Renderer {
 public:
  HeadlessRenderer(int w, int h) : mW(w), mH(h) {}
  void Resize(int w, int h) { mW = w; mH = h; }
  int Width() const override { return mW; }
  int Height() const override { return mH; }
  TextureId LoadTexture(const std::string& path) override;
  TextureId LoadTextureFromMemory(const std::string& key, std::span<const uint8_t> png) override;
  TextureId CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) override;
  bool NeedsPixels() const override { return false; }
  TextureId CreateTextureFromImage(const std::string& key, DecodedImage& img) override;
  bool TextureSize(TextureId id, int& w, int& h) const override;
  void ReleaseTexture(TextureId id) override;
  void BeginFrame(Color) override { mStats = {}; }
  void SetClip(std::optional<Rect>) override {}
  void DrawGeometry(TextureId, std::span<const Vertex> v, std::span<const int> idx, Material) override {
    ++mStats.drawCalls;
    mStats.triangles += static_cast<int>(idx.size() / 3);
  }
  void DrawSpotlight(Rect, Vec2, float, float, Color) override { ++mStats.drawCalls; }
  Vec2 MeasureText(const std::string& utf8, const TextStyle& style) override;
  TextImage RenderText(const std::string& utf8, const TextStyle& style) override;
  DrawStats Stats() const override { return mStats; }
  size_t TextureCount() const { return mTextures.size(); }

 private:
  struct Tex {
    std::string key;
    int w = 0, h = 0;
  };
  TextureId Add(const std::string& key, int w, int h);
  int mW, mH;
  std::map<TextureId, Tex> mTextures;
  std::map<std::string, TextureId> mByKey;
  TextureId mNext = 1;
  DrawStats mStats;
};

// Records what was played; never fails.
class HeadlessAudio : public Audio {
 public:
  bool Available() const override { return false; }
  SoundId LoadSound(const std::string& path) override;
  SoundId LoadMusic(const std::string& path) override { return LoadSound(path); }
  int PlaySound(SoundId id, float volume, bool loop) override;
  void StopChannel(int) override {}
  void PlayMusic(SoundId id, float volume, bool loop) override;
  void StopMusic() override { mMusic = -1; }
  void SetSoundMuted(bool m) override { mSoundMuted = m; }
  void SetMusicMuted(bool m) override { mMusicMuted = m; }
  bool SoundMuted() const override { return mSoundMuted; }
  bool MusicMuted() const override { return mMusicMuted; }

  // What was played, by path, in order (muted plays are not recorded).
  std::vector<std::string> played;
  std::string PlayingMusic() const;

 private:
  std::vector<std::string> mPaths;
  SoundId mMusic = -1;
  bool mSoundMuted = false, mMusicMuted = false;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double step = 1.0 / 60.0, int width = 1280, int height = 720)
      : mStep(step), mRenderer(width, height) {}
  bool IsHeadless() const override { return true; }
  bool PumpEvents(Input&) override { return !mCloseRequested; }
  double FrameDelta() override { return mStep; }
  Renderer& GetRenderer() override { return mRenderer; }
  Audio& GetAudio() override { return mAudio; }
  void Present() override {}
  int PollFocusChange() override { return std::exchange(mFocusChange, 0); }
  // There is no browser in a headless run: the address is logged and kept for tests.
  bool OpenURL(const std::string& url) override;
  const std::vector<std::string>& OpenedURLs() const { return mOpenedURLs; }

  void SetStep(double step) { mStep = step; }
  double Step() const { return mStep; }
  // Simulates the window closing, or focus changes, at the next frame.
  void RequestClose() { mCloseRequested = true; }
  void SimulateFocus(bool gained) { mFocusChange = gained ? 1 : -1; }
  HeadlessRenderer& renderer() { return mRenderer; }
  HeadlessAudio& audio() { return mAudio; }

 private:
  double mStep;
  HeadlessRenderer mRenderer;
  HeadlessAudio mAudio;
  bool mCloseRequested = false;
  int mFocusChange = 0;
  std::vector<std::string> mOpenedURLs;
};

}  // namespace platform
