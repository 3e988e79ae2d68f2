// Drawing on the software renderer (the slowest path the game may run on), at 1280x720:
//  - one frame of a 2048x1536 background drawn at a zoom that changes every frame, 300 rotated,
//    scaled sprites and 50 texts straight through the Renderer, and the same scene as a whole
//    engine frame (a zooming camera, sprite renderers, a canvas with Text components,
//    App::Step), each printed against the 16.7 ms frame budget (target: under 4 ms). Rotated
//    and scaled, as a scene's items are: an upright unscaled sprite is a plain copy, far cheaper;
//  - loading a 2048x1536 PNG into a texture, against decoding the same bytes with stb_image in
//    the same run (the ratio says what our load path adds on top of a plain decode).
// The pictures are drawn at start-up; nothing here is a pass/fail check.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demos/Demo.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using namespace platform;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kSprites = 300, kTexts = 50;
constexpr double kBudgetMs = 1000.0 / 60.0, kTargetMs = 4.0;

std::unique_ptr<sdl::SdlBackend> MakeWindow() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetConsole(false);
  sdl::SdlBackendOptions o;
  o.width = kW;
  o.height = kH;
  o.hidden = true;
  o.forceSoftware = true;
  o.fixedStep = 1.0 / 60.0;  // no frame cap: measure the work, not the sleep
  o.audio = false;
  o.dataDir = SEEKWELL_DATA_DIR;
  return std::make_unique<sdl::SdlBackend>(o);
}

// Ten small pictures: soft discs of different colours, 96x96.
std::vector<TextureId> MakeSpriteTextures(Renderer& r) {
  std::vector<TextureId> out;
  for (int k = 0; k < 10; ++k) {
    std::vector<uint8_t> px(96 * 96 * 4);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        float d = std::hypot(x - 47.5f, y - 47.5f) / 48.f;
        uint8_t* p = &px[static_cast<size_t>(y * 96 + x) * 4];
        p[0] = static_cast<uint8_t>(80 + 17 * k);
        p[1] = static_cast<uint8_t>(200 - 15 * k);
        p[2] = static_cast<uint8_t>(40 + 20 * k);
        p[3] = static_cast<uint8_t>(255 * Clamp01((1 - d) * 8));
      }
    out.push_back(r.CreateTexture("bench/sprite" + std::to_string(k), 96, 96, px));
  }
  return out;
}

// The background: the demo's 2048x1536 picture, opaque.
TextureId MakeBackground(Renderer& r) { return r.CreateTexture("bench/background", 2048, 1536, seekwell::DemoPicture(2048, 1536)); }

// Screen pixels per background pixel at frame f: the window's height over the background's,
// times a zoom that breathes between 1 and 1.5.
float BackgroundScale(int f) { return kH / 1536.f * (1.25f + 0.25f * std::sin(f * 0.004f * 6)); }

std::string Label(int i) {
  static const char* words[] = {"金币 Coins", "生命 Lives", "提示 Hint", "时间 Time", "关卡 Level"};
  return std::string(words[i % 5]) + " " + std::to_string(i * 37);
}

void Report(benchmark::State& state, double totalMs) {
  double ms = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
  state.counters["frame_ms"] = ms;
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["target_ms"] = kTargetMs;
  state.counters["of_budget"] = ms / kBudgetMs;
}

// 300 sprites and 50 texts through the Renderer interface, as the draw code issues them.
void BM_Frame300Sprites50Texts_Renderer(benchmark::State& state) {
  auto backend = MakeWindow();
  auto& r = backend->renderer();
  auto tex = MakeSpriteTextures(r);
  TextStyle style;
  style.size = 22;
  style.outlineWidth = 2;
  for (int i = 0; i < kTexts; ++i) r.RenderText(Label(i), style);  // first rasterisation outside the loop
  const TextureId bg = MakeBackground(r);
  double totalMs = 0;
  int frame = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    r.BeginFrame({0.1f, 0.1f, 0.12f, 1});
    // The background zoomed about the window's centre, drifting, reaching past every edge.
    const float k = BackgroundScale(frame), bw = 2048 * k, bh = 1536 * k;
    const float bx = kW / 2.f - bw / 2 + 40 * std::sin(frame * 0.0031f * 6), by = kH / 2.f - bh / 2;
    Vec2 b[4] = {{bx, by}, {bx + bw, by}, {bx + bw, by + bh}, {bx, by + bh}};
    r.DrawQuad(bg, b, Color::White());
    for (int i = 0; i < kSprites; ++i) {
      const float x = 32 + std::fmod(i * 73.f + frame * 2.f, kW - 64.f), y = 32 + std::fmod(i * 41.f + frame, kH - 64.f);
      const float a = static_cast<float>((i * 37 + frame) % 360) * kPi / 180, half = 32 * (0.8f + 0.5f * ((i * 7) % 10) / 10.f);
      const float cx = std::cos(a) * half, sy = std::sin(a) * half;
      Vec2 c[4] = {{x - cx + sy, y - sy - cx}, {x + cx + sy, y + sy - cx}, {x + cx - sy, y + sy + cx}, {x - cx - sy, y - sy + cx}};
      r.DrawQuad(tex[static_cast<size_t>(i % 10)], c, Color::White(), {0, 0}, {1, 1},
                 i % 15 == 0 ? Material::Silhouette : Material::Plain);
    }
    for (int i = 0; i < kTexts; ++i) {
      TextImage img = r.RenderText(Label(i), style);
      float x = 20.f + (i % 5) * 250.f, y = 20.f + (i / 5) * 68.f;
      Vec2 c[4] = {{x, y}, {x + img.width, y}, {x + img.width, y + img.height}, {x, y + img.height}};
      r.DrawQuad(img.texture, c, Color::White());
    }
    backend->Present();
    auto t1 = std::chrono::steady_clock::now();
    totalMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++frame;
  }
  Report(state, totalMs);
  state.SetLabel("software renderer 1280x720, zooming background + 300 rotated, scaled sprites (1 in 15 silhouettes) + 50 outlined texts");
}
BENCHMARK(BM_Frame300Sprites50Texts_Renderer)->Unit(benchmark::kMillisecond);

// The same scene as the game builds it: a camera with 300 SpriteRenderers, an overlay canvas
// with 50 Text components; one whole App frame (input, updates, culling, sorting, drawing).
void BM_Frame300Sprites50Texts_Engine(benchmark::State& state) {
  auto b = MakeWindow();
  sdl::SdlBackend* backend = b.get();
  App app(std::move(b));
  auto tex = MakeSpriteTextures(backend->renderer());
  World& w = app.world();
  auto* camObj = w.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->SetLocalPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 3.6f;  // 100 pixels per unit at 720 pixels high
  auto* bgObj = w.CreateObject("Background");
  auto* bgr = bgObj->AddComponent<SpriteRenderer>();
  bgr->sprite = CreateSprite(backend->renderer(), MakeBackground(backend->renderer()), {0, 0, 2048, 1536}, {0.5f, 0.5f}, 200);
  bgr->sortingOrder = -1;
  std::vector<GameObject*> sprites;
  for (int i = 0; i < kSprites; ++i) {
    auto* o = w.CreateObject("Sprite " + std::to_string(i));
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = CreateSprite(backend->renderer(), tex[static_cast<size_t>(i % 10)], {0, 0, 96, 96}, {0.5f, 0.5f}, 150);
    sr->sortingOrder = i % 7;
    if (i % 15 == 0) sr->material = SpriteMaterial::Silhouette({0.1f, 0.1f, 0.1f, 1});
    o->SetLocalPosition({std::fmod(i * 0.73f, 12.f) - 6, std::fmod(i * 0.41f, 6.6f) - 3.3f, 0});
    o->SetLocalRotation(static_cast<float>((i * 37) % 360));
    const float scale = 0.8f + 0.5f * static_cast<float>((i * 7) % 10) / 10.f;
    o->SetLocalScale({scale, scale});
    sprites.push_back(o);
  }
  Canvas* canvas = CreateCanvas(w, "Canvas", {1280, 720}, 1);
  for (int i = 0; i < kTexts; ++i) {
    auto* o = CreateUIObject(w, canvas->gameObject(), "Text " + std::to_string(i));
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({20.f + (i % 5) * 250.f, -20.f - (i / 5) * 68.f});
    rt->SetSizeDelta({240, 60});
    auto* t = o->AddComponent<Text>();
    t->SetText(Label(i));
    t->fontSize = 22;
    t->outlineWidth = 2;
  }
  app.Step();  // first rasterisation of the texts
  double totalMs = 0;
  for (auto _ : state) {
    // The camera drifts and zooms (the background spans 10.24 x 7.68 units, the view at most
    // 6.1 high, so it always reaches past the top and bottom), and every sprite turns a little.
    const int f = static_cast<int>(app.FrameCount());
    camObj->SetLocalPosition({std::sin(static_cast<float>(f) * 0.05f) * 0.5f, 0, -10});
    cam->orthographicSize = 3.84f / (1.25f + 0.25f * std::sin(static_cast<float>(f) * 0.024f));
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->SetLocalRotation(sprites[i]->LocalRotation() + 1);
    auto t0 = std::chrono::steady_clock::now();
    app.Step();
    auto t1 = std::chrono::steady_clock::now();
    totalMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
  }
  Report(state, totalMs);
  state.counters["drawn_sprites"] = cam->LastDrawnCount();
  state.SetLabel("whole App frame, software renderer 1280x720, zooming camera over a background, 300 rotated, scaled sprites + 50 Text components");
}
BENCHMARK(BM_Frame300Sprites50Texts_Engine)->Unit(benchmark::kMillisecond);

// PNG bytes of the demo's 2048x1536 picture.
const std::vector<uint8_t>& BigPng() {
  static std::vector<uint8_t> png = [] {
    auto rgba = seekwell::DemoPicture(2048, 1536);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 2048, 1536, 32, 2048 * 4, SDL_PIXELFORMAT_RGBA32);
    std::vector<uint8_t> out(2048u * 1536u * 5);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    IMG_SavePNG_RW(s, rw, 0);
    out.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
  }();
  return png;
}

// Our load (SDL_image decode, conversion, texture upload, alpha plane) against stb_image's
// decode of the same bytes, alternating in one run.
void BM_LoadPng2048x1536_VsStbImage(benchmark::State& state) {
  auto backend = MakeWindow();
  auto& r = backend->renderer();
  const auto& png = BigPng();
  double oursMs = 0, stbMs = 0;
  int n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TextureId id = r.LoadTextureFromMemory("bench/big" + std::to_string(n++), png);
    auto t1 = std::chrono::steady_clock::now();
    int w = 0, h = 0, ch = 0;
    unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &ch, 4);
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(px);
    stbi_image_free(px);
    r.ReleaseTexture(id);
    if (id == 0 || w != 2048 || h != 1536) state.SkipWithError("the picture did not load");
    oursMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    stbMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  double it = state.iterations() ? static_cast<double>(state.iterations()) : 1;
  state.counters["texture_ms"] = oursMs / it;
  state.counters["stb_decode_ms"] = stbMs / it;
  state.counters["ratio"] = stbMs > 0 ? oursMs / stbMs : 0;
  state.counters["png_kib"] = static_cast<double>(png.size()) / 1024.0;
  state.SetLabel("2048x1536 PNG into a texture vs stb_image decode of the same bytes");
}
BENCHMARK(BM_LoadPng2048x1536_VsStbImage)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
