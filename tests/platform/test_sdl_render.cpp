#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/TempDir.h"
#include "platform/Log.h"
#include "test_sdl_support.h"

using namespace platform;
using testing_support::Near;
using testing_support::Rgba;
using testing_support::SdlWindow;

namespace {

// A w x h RGBA picture from a function of the pixel.
template <typename F>
std::vector<uint8_t> Picture(int w, int h, F f) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = f(x, y);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = static_cast<uint8_t>(c.a);
    }
  return px;
}

// PNG bytes of an RGBA picture, written through SDL_image.
std::vector<uint8_t> Png(int w, int h, std::vector<uint8_t> rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 8 + 1024);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  IMG_SavePNG_RW(s, rw, 0);
  out.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

void Quad(Renderer& r, TextureId t, Rect yDown, Color c, Material m = Material::Plain) {
  Vec2 corners[4] = {{yDown.x, yDown.y}, {yDown.x + yDown.w, yDown.y}, {yDown.x + yDown.w, yDown.y + yDown.h},
                     {yDown.x, yDown.y + yDown.h}};
  r.DrawQuad(t, corners, c, {0, 0}, {1, 1}, m);
}

// Red disc of radius 12 in a 32x32 picture, its inside striped in several colours.
std::vector<uint8_t> Disc() {
  return Picture(32, 32, [](int x, int y) {
    float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
    if (d > 12) return Rgba{0, 0, 0, 0};
    return (x / 4) % 2 ? Rgba{250, 30, 30, 255} : Rgba{30, 30, 250, 255};
  });
}

}  // namespace

TEST(SdlRender, FilledRectanglesLandWhereAsked) {
  SdlWindow w;
  auto& r = w.r();
  EXPECT_EQ(r.Width(), 320);
  EXPECT_EQ(r.Height(), 240);
  r.BeginFrame(Color::Black());
  r.FillRect({10, 20, 30, 40}, {1, 0, 0, 1});
  r.FillRect({200, 100, 50, 10}, Color::FromBytes(0, 128, 255));
  auto px = w.Read();
  struct Probe {
    int x, y;
    Rgba want;
  } probes[] = {
      {10, 20, {255, 0, 0}}, {39, 59, {255, 0, 0}}, {25, 40, {255, 0, 0}},  // inside, corners included
      {9, 20, {0, 0, 0}},    {40, 20, {0, 0, 0}},   {10, 19, {0, 0, 0}},   {10, 60, {0, 0, 0}},
      {200, 100, {0, 128, 255}}, {249, 109, {0, 128, 255}}, {250, 105, {0, 0, 0}}, {225, 110, {0, 0, 0}},
  };
  for (auto& p : probes) EXPECT_TRUE(Near(px.At(p.x, p.y), p.want, 0)) << p.x << "," << p.y;
  EXPECT_EQ(r.Stats().drawCalls, 2);
  EXPECT_EQ(r.Stats().triangles, 4);
}

TEST(SdlRender, TexturesDrawScaledWithVertexColourAndUv) {
  SdlWindow w;
  auto& r = w.r();
  // Four 8x8 quadrants: red, green / blue, white.
  auto pic = Picture(16, 16, [](int x, int y) {
    if (y < 8) return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    return x < 8 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
  });
  TextureId t = r.CreateTexture("quadrants", 16, 16, pic);
  ASSERT_NE(t, 0u);
  int tw = 0, th = 0;
  ASSERT_TRUE(r.TextureSize(t, tw, th));
  EXPECT_EQ(tw, 16);
  EXPECT_EQ(th, 16);

  r.BeginFrame(Color::Black());
  Quad(r, t, {0, 0, 64, 64}, Color::White());             // 4x scale
  Quad(r, t, {100, 0, 64, 64}, {1, 1, 1, 0.5f});          // half transparent over black
  Vec2 c[4] = {{200, 0}, {264, 0}, {264, 64}, {200, 64}};
  r.DrawQuad(t, c, Color::White(), {0.5f, 0.5f}, {1, 1});  // only the white quadrant
  auto px = w.Read();
  EXPECT_TRUE(Near(px.At(12, 12), {255, 0, 0}));
  EXPECT_TRUE(Near(px.At(52, 12), {0, 255, 0}));
  EXPECT_TRUE(Near(px.At(12, 52), {0, 0, 255}));
  EXPECT_TRUE(Near(px.At(52, 52), {255, 255, 255}));
  EXPECT_TRUE(Near(px.At(112, 12), {128, 0, 0}, 3));
  EXPECT_TRUE(Near(px.At(232, 32), {255, 255, 255}));
  EXPECT_TRUE(Near(px.At(70, 32), {0, 0, 0}, 0));  // between the quads
}

TEST(SdlRender, VertexColoursAreInterpolatedAcrossATriangle) {
  SdlWindow w;
  auto& r = w.r();
  r.BeginFrame(Color::Black());
  Vertex v[3] = {{{10, 10}, {1, 0, 0, 1}, {}}, {{210, 10}, {0, 1, 0, 1}, {}}, {{10, 210}, {0, 0, 1, 1}, {}}};
  r.DrawGeometry(0, v, {});
  auto px = w.Read();
  auto nearRed = testing_support::Unpack(px.At(14, 14));
  auto nearGreen = testing_support::Unpack(px.At(190, 14));
  auto nearBlue = testing_support::Unpack(px.At(14, 190));
  EXPECT_GT(nearRed.r, 200);
  EXPECT_GT(nearGreen.g, 200);
  EXPECT_GT(nearBlue.b, 200);
  EXPECT_TRUE(Near(px.At(150, 150), {0, 0, 0}, 0));  // outside the hypotenuse
}

TEST(SdlRender, SilhouetteIsOneColourInsideTheOutlineAndTransparentOutside) {
  SdlWindow w;
  auto& r = w.r();
  TextureId t = r.CreateTexture("disc", 32, 32, Disc());
  ASSERT_NE(t, 0u);
  EXPECT_FALSE(r.HasSilhouette(t));
  const Rgba bg{40, 40, 40};
  r.BeginFrame(Color::FromBytes(40, 40, 40));
  Quad(r, t, {0, 0, 128, 128}, Color::FromBytes(0, 200, 0), Material::Silhouette);
  Quad(r, t, {160, 0, 128, 128}, Color::White());  // the same texture drawn plain beside it
  EXPECT_TRUE(r.HasSilhouette(t));
  auto px = w.Read();
  int inside = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // In picture units: d < 10.5 is inside the disc and d > 14 outside it, even with the
      // half-texel bleed of linear filtering.
      float d = std::hypot((x + 0.5f) / 4 - 16, (y + 0.5f) / 4 - 16);
      if (d < 10.5f) {
        ASSERT_TRUE(Near(px.At(x, y), {0, 200, 0})) << x << "," << y << " " << std::hex << px.At(x, y);
        ++inside;
      } else if (d > 14) {
        ASSERT_TRUE(Near(px.At(x, y), bg, 0)) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 5000);
  // The plain drawing keeps the picture's own colours: both stripes appear.
  bool red = false, blue = false;
  for (int x = 160 + 24; x < 160 + 104; ++x) {
    red |= Near(px.At(x, 64), {250, 30, 30}, 4);
    blue |= Near(px.At(x, 64), {30, 30, 250}, 4);
  }
  EXPECT_TRUE(red && blue);
}

TEST(SdlRender, AdditiveAddsToWhatIsBelow) {
  SdlWindow w;
  auto& r = w.r();
  auto pic = Picture(4, 4, [](int, int) { return Rgba{0, 100, 50, 255}; });
  TextureId t = r.CreateTexture("add", 4, 4, pic);
  r.BeginFrame(Color::FromBytes(100, 0, 0));
  Quad(r, t, {0, 0, 50, 50}, Color::White(), Material::Additive);
  Quad(r, 0, {60, 0, 50, 50}, Color::FromBytes(0, 0, 200), Material::Additive);  // untextured too
  auto px = w.Read();
  EXPECT_TRUE(Near(px.At(25, 25), {100, 100, 50}));
  EXPECT_TRUE(Near(px.At(85, 25), {100, 0, 200})) << std::hex << px.At(85, 25);
}

TEST(SdlRender, TextureCacheLoadsEachKeyOnceAndReportsBadInputOnce) {
  SdlWindow w;
  auto& r = w.r();
  auto png = Png(8, 6, Picture(8, 6, [](int x, int) { return Rgba{x * 30, 0, 0, 255}; }));
  testing_support::TempDir tmp;
  const std::filesystem::path dir = tmp.path();
  std::string path = (dir / "a.png").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));

  TextureId a = r.LoadTexture(path);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(r.LoadTexture(path), a);
  int tw = 0, th = 0;
  r.TextureSize(a, tw, th);
  EXPECT_EQ(tw, 8);
  EXPECT_EQ(th, 6);
  TextureId m = r.LoadTextureFromMemory("bundle/a", png);
  ASSERT_NE(m, 0u);
  EXPECT_NE(m, a);
  EXPECT_EQ(r.LoadTextureFromMemory("bundle/a", {}), m);  // cached by key: the bytes are not read again
  size_t count = r.TextureCount();

  Log::StartCapture();
  std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(r.LoadTextureFromMemory("bundle/broken", junk), 0u);
  EXPECT_EQ(r.LoadTextureFromMemory("bundle/broken", junk), 0u);
  EXPECT_EQ(r.LoadTexture((dir / "missing.png").string()), 0u);
  EXPECT_EQ(r.CreateTexture("short", 4, 4, std::vector<uint8_t>(10)), 0u);
  EXPECT_EQ(r.CreateTexture("negative", -1, 4, std::vector<uint8_t>(64)), 0u);
  auto lines = Log::StopCapture();
  EXPECT_EQ(lines.size(), 4u);  // the broken bundle picture is reported once
  EXPECT_EQ(r.TextureCount(), count);

  r.ReleaseTexture(a);
  EXPECT_FALSE(r.TextureSize(a, tw, th));
  TextureId again = r.LoadTexture(path);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, a);  // ids are never reused: a stale id cannot draw someone else's picture
}

TEST(SdlRender, BadGeometryDrawsNothingAndDoesNotCrash) {
  SdlWindow w;
  auto& r = w.r();
  r.BeginFrame(Color::Black());
  Vertex v[3] = {{{0, 0}, Color::White(), {}}, {{100, 0}, Color::White(), {}}, {{0, 100}, Color::White(), {}}};
  int outOfRange[3] = {0, 1, 7};
  int negative[3] = {0, -1, 2};
  int notTriangles[2] = {0, 1};
  r.DrawGeometry(0, v, outOfRange);
  r.DrawGeometry(0, v, negative);
  r.DrawGeometry(0, v, notTriangles);
  Log::StartCapture();
  r.DrawGeometry(12345, v, {});  // a texture that does not exist
  r.DrawGeometry(12345, v, {});
  EXPECT_EQ(Log::StopCapture().size(), 1u);
  Vertex nan[3] = {{{NAN, 0}, Color::White(), {}}, {{100, 0}, Color::White(), {}}, {{0, 100}, Color::White(), {}}};
  r.DrawGeometry(0, nan, {});
  EXPECT_EQ(r.Stats().drawCalls, 0);
  auto px = w.Read();
  EXPECT_TRUE(Near(px.At(10, 10), {0, 0, 0}, 0));
}

TEST(SdlRender, ClipRectangleLimitsDrawing) {
  SdlWindow w;
  auto& r = w.r();
  r.BeginFrame(Color::Black());
  r.SetClip(Rect{50, 60, 20, 10});
  r.FillRect({0, 0, 320, 240}, Color::White());
  r.SetClip(Rect{100, 100, 0, 0});  // empty: nothing at all
  r.FillRect({0, 0, 320, 240}, {1, 0, 0, 1});
  r.SetClip(std::nullopt);
  r.FillRect({300, 0, 20, 20}, {0, 0, 1, 1});
  auto px = w.Read();
  EXPECT_TRUE(Near(px.At(50, 60), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(px.At(69, 69), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(px.At(49, 60), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(px.At(70, 65), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(px.At(100, 100), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(px.At(310, 10), {0, 0, 255}, 0));
}

TEST(SdlRender, SpotlightDarkensAllButASoftHole) {
  SdlWindow w;
  auto& r = w.r();
  r.BeginFrame(Color::White());
  r.SetClip(Rect{0, 0, 300, 240});  // the caller's clip still holds
  r.DrawSpotlight({0, 0, 320, 240}, {160, 120}, 40, 20, {0, 0, 0, 1});
  r.SetClip(std::nullopt);
  auto px = w.Read();
  EXPECT_TRUE(Near(px.At(160, 120), {255, 255, 255}, 0));  // centre
  EXPECT_TRUE(Near(px.At(160 + 38, 120), {255, 255, 255}, 3));  // just inside the radius
  EXPECT_TRUE(Near(px.At(160 + 62, 120), {0, 0, 0}, 3));        // past radius + softness
  EXPECT_TRUE(Near(px.At(5, 5), {0, 0, 0}, 0));                 // the bands around the hole
  EXPECT_TRUE(Near(px.At(250, 230), {0, 0, 0}, 0));
  int mid = testing_support::Unpack(px.At(160 + 50, 120)).r;  // inside the soft edge
  EXPECT_GT(mid, 40);
  EXPECT_LT(mid, 215);
  EXPECT_TRUE(Near(px.At(310, 120), {255, 255, 255}, 0));  // outside the caller's clip

  // At a centre between pixels, the bands still meet the gradient square without a seam.
  r.BeginFrame(Color::White());
  r.DrawSpotlight({0, 0, 320, 240}, {160.4f, 120.7f}, 30.3f, 10.2f, {0, 0, 0, 1});
  px = w.Read();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (std::hypot(x + 0.5f - 160.4f, y + 0.5f - 120.7f) > 42) {
        ASSERT_TRUE(Near(px.At(x, y), {0, 0, 0}, 3)) << x << "," << y;
      }
}

TEST(SdlRender, ScreenshotWritesThePresentedPicture) {
  SdlWindow w;
  auto& r = w.r();
  r.BeginFrame(Color::FromBytes(10, 20, 30));
  r.FillRect({0, 0, 16, 16}, {1, 0, 0, 1});
  w.backend->Present();
  testing_support::TempDir tmp;
  const std::filesystem::path dir = tmp.path();
  std::string path = (dir / "shot.png").string();
  ASSERT_TRUE(w.backend->SaveScreenshot(path));
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(c->w, 320);
  EXPECT_EQ(c->h, 240);
  const uint8_t* p = static_cast<const uint8_t*>(c->pixels);
  EXPECT_EQ(p[0], 255);  // top-left: the red square
  const uint8_t* q = p + 100 * c->pitch + 100 * 4;
  EXPECT_EQ(q[0], 10);
  EXPECT_EQ(q[1], 20);
  EXPECT_EQ(q[2], 30);
  SDL_FreeSurface(c);
  SDL_FreeSurface(s);

  Log::StartCapture();
  EXPECT_FALSE(w.backend->SaveScreenshot((dir / "no" / "such" / "dir.png").string()));
  EXPECT_TRUE(Log::CapturedContains("[Screenshot]"));
  Log::StopCapture();
}

TEST(SdlRender, AStillPictureIsNotDrawnAgainAndChangesAre) {
  SdlWindow w;
  auto& r = w.r();
  auto frame = [&](float x) {
    r.BeginFrame(Color::Black());
    r.FillRect({x, 10, 20, 20}, {1, 0, 0, 1});
    w.backend->Present();
  };
  frame(10);
  frame(10);
  frame(10);
  EXPECT_EQ(w.backend->PresentedFrames(), 1u);
  frame(11);  // moved by one pixel
  EXPECT_EQ(w.backend->PresentedFrames(), 2u);
  auto px = w.backend->ReadPixels();
  EXPECT_TRUE(Near(px.At(30, 15), {255, 0, 0}, 0));
  w.backend->SetWindowSize(400, 300);  // a resized window is drawn again even if nothing moved
  frame(11);
  EXPECT_EQ(w.backend->PresentedFrames(), 3u);

  // A texture released after it was drawn in this frame still shows in this frame.
  auto pic = Picture(4, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
  TextureId t = r.CreateTexture("short-lived", 4, 4, pic);
  r.BeginFrame(Color::Black());
  Quad(r, t, {100, 100, 40, 40}, Color::White());
  r.ReleaseTexture(t);
  px = w.backend->ReadPixels();
  EXPECT_TRUE(Near(px.At(120, 120), {0, 0, 255}, 0));
  // A new texture drawn where the released one was is a change, even at the same address.
  TextureId t2 = r.CreateTexture("its successor", 4, 4, Picture(4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; }));
  w.backend->Present();
  uint64_t shown = w.backend->PresentedFrames();
  r.BeginFrame(Color::Black());
  Quad(r, t2, {100, 100, 40, 40}, Color::White());
  w.backend->Present();
  EXPECT_EQ(w.backend->PresentedFrames(), shown + 1);
}

// Pictures drawn scaled across the window's edge (a zoomed-in scene) are drawn from a copy
// scaled once; the pixels must be exactly those SDL draws without it, for plain, tinted,
// half-transparent, atlas and silhouette draws, clipped or not, as the zoom changes.
TEST(SdlRender, ScaledCopiesDrawExactlyWhatSdlDraws) {
  SdlWindow w;
  auto& r = w.r();
  auto noise = Picture(97, 61, [](int x, int y) {
    uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    h *= 2654435761u;
    int a = (x + y) % 7 == 0 ? 0 : ((x * y) % 5 == 0 ? 128 : 255);
    return Rgba{static_cast<int>(h & 255), static_cast<int>((h >> 8) & 255), static_cast<int>((h >> 16) & 255), a};
  });
  TextureId t = r.CreateTexture("noise", 97, 61, noise);
  ASSERT_NE(t, 0u);
  auto draw = [&](float zoom) {
    r.BeginFrame(Color::FromBytes(10, 20, 30));
    Quad(r, t, {-37, -21, 97 * zoom, 61 * zoom}, Color::White());
    Quad(r, t, {150, 100, 97 * zoom * 0.9f, 61 * zoom * 0.7f}, {1, 0.6f, 0.3f, 0.5f});
    Vec2 c[4] = {{-50, 180}, {90, 180}, {90, 300}, {-50, 300}};
    // A sub-rectangle whose edges fall between texels in float: left to SDL, still compared.
    r.DrawQuad(t, c, Color::White(), {16.f / 97, 8.f / 61}, {64.f / 97, 40.f / 61});
    r.SetClip(Rect{20, 30, 200, 150});
    Quad(r, t, {100, -40, 97 * zoom, 61 * zoom}, {1, 1, 1, 0.8f}, Material::Silhouette);
    r.SetClip(std::nullopt);
    Quad(r, t, {10, 10, 97, 61}, Color::White());  // unscaled: drawn as it is
  };
  auto differing = [](const platform::sdl::Pixels& a, const platform::sdl::Pixels& b) {
    if (a.rgba.size() != b.rgba.size()) return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) n += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    return n;
  };
  for (float zoom : {3.7f, 2.0f, 5.25f}) {
    r.SetShortcuts(false);
    draw(zoom);
    auto want = w.Read();
    r.SetShortcuts(true);
    draw(zoom);
    auto first = w.Read();  // the first sighting is drawn by SDL alone
    draw(zoom);
    auto again = w.Read();
    EXPECT_EQ(r.ScaledCopyCount(), 3u) << zoom;
    EXPECT_EQ(differing(want, first), 0u) << zoom;
    EXPECT_EQ(differing(want, again), 0u) << zoom;
  }
  // Copies not drawn for a few frames are let go; a released picture leaves nothing behind.
  for (int i = 0; i < 6; ++i) {
    r.BeginFrame(Color::Black());
    Quad(r, t, {-10, -10, 200, 200}, Color::White());
    w.Read();
  }
  EXPECT_EQ(r.ScaledCopyCount(), 1u);
  r.ReleaseTexture(t);
  for (int i = 0; i < 6; ++i) {
    r.BeginFrame(Color::Black());
    w.Read();
  }
  EXPECT_EQ(r.ScaledCopyCount(), 0u);
}

// While a pinch changes the size of a picture drawn across the window's edge every frame, only
// the part that shows is scaled: what the player sees stays within a shade of SDL's own
// drawing of the whole picture (the scale may move by under a pixel), inside a clip as well.
TEST(SdlRender, APictureZoomedFrameByFrameIsScaledOnlyWhereItShows) {
  SdlWindow w;
  auto& r = w.r();
  // Smooth, so that a shift of under a pixel changes a shade, not a colour.
  auto smooth = Picture(97, 61, [](int x, int y) { return Rgba{x * 2, y * 4, 255 - x - y, 255}; });
  TextureId t = r.CreateTexture("smooth", 97, 61, smooth);
  ASSERT_NE(t, 0u);
  struct Case {
    const char* name;
    std::optional<Rect> clip;
    Rect at;  // y down, at zoom 1
  } cases[] = {
      {"across every edge", std::nullopt, {-37, -21, 97, 61}},
      {"across the left and top edges only", std::nullopt, {-20, -15, 97, 61}},
      {"inside a clip", Rect{40, 30, 150, 120}, {-37, -21, 97, 61}},
  };
  for (const auto& k : cases) {
    auto draw = [&](float zoom) {
      r.BeginFrame(Color::FromBytes(10, 20, 30));
      r.SetClip(k.clip);
      Quad(r, t, {k.at.x * zoom, k.at.y * zoom, k.at.w * zoom, k.at.h * zoom}, Color::White());
      r.SetClip(std::nullopt);
    };
    for (float zoom : {4.0f, 4.13f, 4.29f, 4.5f}) {
      r.SetShortcuts(false);
      draw(zoom);
      auto want = w.Read();
      r.SetShortcuts(true);
      draw(zoom - 0.07f);  // the frame before, at another size
      w.Read();
      draw(zoom);
      auto got = w.Read();
      EXPECT_EQ(r.CroppedDrawCount(), 1u) << k.name << " at " << zoom;
      ASSERT_EQ(got.rgba.size(), want.rgba.size());
      int worst = 0;
      for (size_t i = 0; i < want.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(want.rgba[i]) - int(got.rgba[i])));
      EXPECT_LE(worst, 4) << k.name << " at " << zoom;
    }
    // Held still, the picture comes from a scaled copy again: exactly SDL's pixels.
    r.SetShortcuts(false);
    draw(3.3f);
    auto want = w.Read();
    r.SetShortcuts(true);
    for (int i = 0; i < 3; ++i) draw(3.3f), w.Read();
    EXPECT_EQ(r.CroppedDrawCount(), 0u) << k.name;
    EXPECT_TRUE(w.Read().rgba == want.rgba) << k.name;
  }
}

// Draws under an opaque picture that covers their whole clip rectangle are left out, with the
// same pixels; anything that lets the lower draws show through keeps them.
TEST(SdlRender, DrawsHiddenUnderAnOpaquePictureAreLeftOut) {
  SdlWindow w;
  auto& r = w.r();
  auto opaque = Picture(40, 30, [](int x, int y) { return Rgba{x * 6, y * 8, 90, 255}; });
  auto holed = opaque;
  holed[3] = 0;  // one transparent texel
  TextureId solid = r.CreateTexture("solid", 40, 30, opaque);
  TextureId holes = r.CreateTexture("holes", 40, 30, holed);
  struct Case {
    const char* name;
    TextureId cover;
    Color colour;
    Rect where;  // of the cover, y down
    size_t hidden;
  } cases[] = {
      {"opaque over the clip", solid, Color::White(), {-5, 5, 300, 200}, 2},
      {"tinted, still opaque", solid, {0.5f, 1, 0.2f, 1}, {20, 30, 200, 150}, 2},
      {"half transparent", solid, {1, 1, 1, 0.5f}, {-5, 5, 300, 200}, 0},
      {"a transparent texel", holes, Color::White(), {-5, 5, 300, 200}, 0},
      {"short of the clip", solid, Color::White(), {21, 30, 200, 150}, 0},
  };
  for (const auto& k : cases) {
    auto draw = [&] {
      r.BeginFrame(Color::FromBytes(10, 20, 30));
      Quad(r, 0, {0, 0, 50, 50}, {0, 1, 0, 1});  // outside the clip: stays
      r.SetClip(Rect{20, 30, 200, 150});
      Quad(r, 0, {0, 0, 320, 240}, {1, 0, 0, 1});
      Quad(r, solid, {30, 40, 80, 60}, {1, 1, 1, 0.7f});
      Quad(r, k.cover, k.where, k.colour);
      Quad(r, 0, {100, 100, 30, 30}, {0, 0, 1, 0.5f});  // on top: stays
      r.SetClip(std::nullopt);
    };
    r.SetShortcuts(false);
    draw();
    auto want = w.Read();
    r.SetShortcuts(true);
    draw();
    auto got = w.Read();
    EXPECT_EQ(r.HiddenDrawCount(), k.hidden) << k.name;
    EXPECT_TRUE(want.rgba == got.rgba) << k.name;
  }
}

// On a GPU an opaque draw goes without blending, which must give the same pixels: only the
// ordinary blend of fully opaque colour over an opaque picture (or a plain fill) qualifies;
// one vertex short of opaque, a picture with a transparent texel, or another blend keeps it.
TEST(SdlRender, OnlyDrawsOfOpaqueColourGoUnblended) {
  using V = platform::sdl::SdlRenderer::RawVertex;
  auto quad = [](uint8_t a0, uint8_t a3) {
    std::vector<V> v(4, V{0, 0, 200, 100, 50, 255, 0, 0});
    v[0].a = a0;
    v[3].a = a3;
    return v;
  };
  struct Case {
    const char* name;
    SDL_BlendMode blend;
    bool textured, opaqueTexture;
    std::vector<V> verts;
    bool unblended;
  } cases[] = {
      {"opaque picture, opaque colour", SDL_BLENDMODE_BLEND, true, true, quad(255, 255), true},
      {"a fill of opaque colour", SDL_BLENDMODE_BLEND, false, false, quad(255, 255), true},
      {"one corner fading", SDL_BLENDMODE_BLEND, true, true, quad(255, 254), false},
      {"a fill fading", SDL_BLENDMODE_BLEND, false, false, quad(128, 128), false},
      {"a picture with transparent texels", SDL_BLENDMODE_BLEND, true, false, quad(255, 255), false},
      {"additive", SDL_BLENDMODE_ADD, true, true, quad(255, 255), false},
      {"already unblended", SDL_BLENDMODE_NONE, true, true, quad(255, 255), false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(platform::sdl::SdlRenderer::DrawsOpaque(k.blend, k.textured, k.opaqueTexture, k.verts), k.unblended)
        << k.name;
}
