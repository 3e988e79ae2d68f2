#pragma once
// Test support for the 2D scene and UI: an App whose headless renderer also records every
// draw call (texture, material, first vertex colour, vertex positions, clip in force).
#include <memory>
#include <optional>
#include <vector>

#include "platform/App.h"
#include "platform/headless/HeadlessBackend.h"

namespace scene2d_test {

struct DrawRecord {
  platform::TextureId texture = 0;
  platform::Material material = platform::Material::Plain;
  platform::Color color;
  std::vector<platform::Vec2> positions;  // window pixels, y down
  std::vector<int> indices;
  std::optional<platform::Rect> clip;
};

class RecordingRenderer : public platform::HeadlessRenderer {
 public:
  using HeadlessRenderer::HeadlessRenderer;
  std::vector<DrawRecord> draws;
  std::vector<std::optional<platform::Rect>> clips;
  void BeginFrame(platform::Color c) override {
    HeadlessRenderer::BeginFrame(c);
    draws.clear();
    clips.clear();
    mClip.reset();
  }
  void SetClip(std::optional<platform::Rect> r) override {
    mClip = r;
    clips.push_back(r);
  }
  void DrawGeometry(platform::TextureId tex, std::span<const platform::Vertex> v, std::span<const int> idx,
                    platform::Material m) override {
    HeadlessRenderer::DrawGeometry(tex, v, idx, m);
    DrawRecord d;
    d.texture = tex;
    d.material = m;
    d.color = v.empty() ? platform::Color{} : v[0].color;
    for (auto& x : v) d.positions.push_back(x.pos);
    d.indices.assign(idx.begin(), idx.end());
    d.clip = mClip;
    draws.push_back(std::move(d));
  }

 private:
  std::optional<platform::Rect> mClip;
};

class RecordingBackend : public platform::Backend {
 public:
  RecordingBackend(double step, int w, int h) : mStep(step), renderer(w, h) {}
  bool IsHeadless() const override { return true; }
  bool PumpEvents(platform::Input&) override { return true; }
  double FrameDelta() override { return mStep; }
  platform::Renderer& GetRenderer() override { return renderer; }
  platform::Audio& GetAudio() override { return audio; }
  void Present() override {}
  double mStep;
  RecordingRenderer renderer;
  platform::HeadlessAudio audio;
};

struct RecApp {
  RecordingBackend* backend;
  std::unique_ptr<platform::App> app;
  explicit RecApp(int w = 800, int h = 600) {
    auto b = std::make_unique<RecordingBackend>(1.0 / 60.0, w, h);
    backend = b.get();
    app = std::make_unique<platform::App>(std::move(b));
  }
  platform::World& world() { return app->world(); }
  RecordingRenderer& renderer() { return backend->renderer; }
  platform::Input& input() { return app->input(); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) app->Step();
  }
};

// Bytes that carry a valid PNG signature and header of the given size (enough for the
// headless renderer, which reads only the header).
inline std::vector<uint8_t> FakePng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

}  // namespace scene2d_test
