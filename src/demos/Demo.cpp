/*
 * Builds a small hidden-object scene in code: a software painter fills RGBA buffers for the room,
 * the lamp's glow and the items, and BuildDemo turns them into textures, sprites and UI under one
 * root object. A tap reaches DemoItem, which marks itself found and calls DemoController::Found to
 * refresh the counter, label and panel picture. The hint button goes through the controller to the
 * spotlight, the reset button to the camera. The parts refer to each other through handles that
 * are tested before use. Item index i means the same entry in kItems and in the controller's
 * lists.
 */
#include "demos/Demo.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/Sprite.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace seekwell {
namespace {

using namespace platform;

// At 100 pixels per unit the 2048 x 1536 picture measures 20.48 x 15.36 world units, centred on
// the origin.
constexpr float kPixelsPerUnit = 100;
constexpr int kPictureW = 2048, kPictureH = 1536;

// ---- our own drawing: a small RGBA painter with soft edges --------------------------------

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
// k may exceed 1: the floor boards go up to 1.15, and a channel that passes 1 is held at 255 by
// the clamp in Blend.
Rgb Shade(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Cheap deterministic noise in 0..1.
float Hash(int x, int y) {
  // Unsigned arithmetic makes the overflow wrap by definition, and a negative x (the floor boards
  // start at -1) converts the same way on each run. The 16 bits kept are divided by 65535, so both
  // 0 and 1 can come out.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
}

// An RGBA buffer, row by row, four bytes per pixel, that starts fully transparent. Shapes are laid
// over one another in call order, so what is painted later covers what came before. The shape
// methods differ in the coverage function they hand to Shape; clipping and mixing stay in Shape
// and Blend.
class Painter {
 public:
  Painter(int w, int h) : mW(w), mH(h), mPx(static_cast<size_t>(w) * h * 4, 0) {}
  std::vector<uint8_t>& Pixels() { return mPx; }

  // Straight-alpha "over" of one pixel.
  void Blend(int x, int y, Rgb c, float a) {
    // Returning on a <= 0 also keeps the division below sound: with a above 0, oa is above 0 too.
    if (x < 0 || y < 0 || x >= mW || y >= mH || a <= 0) return;
    a = std::min(a, 1.f);
    uint8_t* p = &mPx[(static_cast<size_t>(y) * mW + x) * 4];
    // oa is the resulting opacity. On an empty pixel da is 0 and oa equals a, so the colour is
    // stored undimmed and only the alpha byte is low. Half-covering red over opaque black gives oa
    // = 1 and a red byte of 255 * 0.5 = 127 after truncation.
    float da = p[3] / 255.f, oa = a + da * (1 - a);
    auto ch = [&](float s, uint8_t d) {
      return static_cast<uint8_t>(std::clamp((s * 255.f * a + d * da * (1 - a)) / oa, 0.f, 255.f));
    };
    p[0] = ch(c.r, p[0]);
    p[1] = ch(c.g, p[1]);
    p[2] = ch(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(oa * 255.f));
  }

  template <typename F>  // F(x, y) -> coverage 0..1 and colour
  void Shape(float x0, float y0, float x1, float y1, F f) {
    // The box is widened to whole pixels and cut to the buffer: 10.2 to 12.7 visits columns 10, 11
    // and 12. f is then asked at pixel centres, hence the + 0.5 below, and decides by itself how
    // much of the pixel is covered.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    int ix1 = std::min(mW, static_cast<int>(std::ceil(x1))), iy1 = std::min(mH, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) {
        Rgb c{0, 0, 0};
        float a = f(x + 0.5f, y + 0.5f, c);
        Blend(x, y, c, a);
      }
  }

  // There is no soft edge here: a pixel touched by the box gets the full a, so a rectangle from
  // 0.5 to 2.5 fills columns 0, 1 and 2.
  void Rect(float x0, float y0, float x1, float y1, Rgb c, float a = 1) {
    Shape(x0, y0, x1, y1, [&](float, float, Rgb& out) {
      out = c;
      return a;
    });
  }
  void VGradient(float x0, float y0, float x1, float y1, Rgb top, Rgb bottom) {
    Shape(x0, y0, x1, y1, [&](float, float y, Rgb& out) {
      // The lower bound of 1 avoids dividing by zero when the box has no height.
      out = Mix(top, bottom, (y - y0) / std::max(1.f, y1 - y0));
      return 1.f;
    });
  }
  void Ellipse(float cx, float cy, float rx, float ry, Rgb c, float a = 1) {
    Shape(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, [&](float x, float y, Rgb& out) {
      // d is 1 on the outline. Multiplying 1 - d by the smaller radius turns it into roughly a
      // pixel distance, and + 0.5 puts half coverage on the outline itself. For a disc of radius
      // 10, a distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0. With unequal radii the ramp
      // is wider along the longer axis.
      float d = std::hypot((x - cx) / rx, (y - cy) / ry);
      out = c;
      return a * Clamp01((1 - d) * std::min(rx, ry) + 0.5f);
    });
  }
  void Disc(float cx, float cy, float r, Rgb c, float a = 1) { Ellipse(cx, cy, r, r, c, a); }
  void Ring(float cx, float cy, float r0, float r1, Rgb c, float a = 1) {
    Shape(cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1, [&](float x, float y, Rgb& out) {
      float d = std::hypot(x - cx, y - cy);
      out = c;
      // The nearer of the two edges decides: between r0 and r1 both differences are positive,
      // outside either one is negative. On an edge the coverage is 0.5, as for the ellipse.
      return a * Clamp01(std::min(r1 - d, d - r0) + 0.5f);
    });
  }
  // A thick segment with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, Rgb c, float a = 1) {
    float h = width * 0.5f;
    Shape(std::min(x0, x1) - h - 1, std::min(y0, y1) - h - 1, std::max(x0, x1) + h + 1, std::max(y0, y1) + h + 1,
          [&](float x, float y, Rgb& out) {
            float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
            // t is the point's projection along the segment, 0 at the start and 1 at the end.
            // Clamping it makes points beyond an end measure their distance to that end, which is
            // what rounds it. A segment of no length takes t = 0 and comes out as a dot.
            float t = len2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / len2) : 0;
            float d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
            out = c;
            return a * Clamp01(h - d + 0.5f);
          });
  }
  void Triangle(Vec2 p0, Vec2 p1, Vec2 p2, Rgb c, float a = 1) {
    float x0 = std::min({p0.x, p1.x, p2.x}), x1 = std::max({p0.x, p1.x, p2.x});
    float y0 = std::min({p0.y, p1.y, p2.y}), y1 = std::max({p0.y, p1.y, p2.y});
    auto edge = [](Vec2 a, Vec2 b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    // The sign of the area tells which way round the corners were given, so the test below accepts
    // either order. A point is inside when the three edge values share that sign; the result is
    // all or nothing, without a soft edge.
    float area = edge(p0, p1, p2.x, p2.y);
    Shape(x0, y0, x1, y1, [&](float x, float y, Rgb& out) {
      float e0 = edge(p0, p1, x, y), e1 = edge(p1, p2, x, y), e2 = edge(p2, p0, x, y);
      bool in = area > 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
      out = c;
      return in ? a : 0.f;
    });
  }

 private:
  int mW, mH;
  std::vector<uint8_t> mPx;
};

// ---- the items ------------------------------------------------------------------------------

struct ItemArt {
  const char* name;     // shown in the panel: Chinese and English
  int size;             // texture is size x size
  Vec2 place;           // in picture pixels (y down), where the item lies
  // Becomes the object's local scale: the 160 pixel key at 0.45 covers 72 picture pixels, or 0.72
  // world units.
  float scale;
  bool silhouette;      // drawn as a shadow until found
  // Draws in fractions of s, the texture's side, so changing size needs no change to the drawing.
  void (*draw)(Painter&, float s);
};

void DrawKey(Painter& p, float s) {
  Rgb gold{0.93f, 0.74f, 0.25f}, dark{0.55f, 0.40f, 0.10f};
  // The dark ring is 0.02 s wider on both sides than the gold one painted over it, and what
  // remains visible is the outline.
  p.Ring(s * 0.3f, s * 0.5f, s * 0.1f, s * 0.22f, dark);
  p.Ring(s * 0.3f, s * 0.5f, s * 0.12f, s * 0.2f, gold);
  p.Line(s * 0.5f, s * 0.5f, s * 0.93f, s * 0.5f, s * 0.09f, gold);
  p.Rect(s * 0.74f, s * 0.5f, s * 0.79f, s * 0.66f, gold);
  p.Rect(s * 0.84f, s * 0.5f, s * 0.89f, s * 0.62f, gold);
}

void DrawMagnifier(Painter& p, float s) {
  p.Line(s * 0.62f, s * 0.62f, s * 0.9f, s * 0.9f, s * 0.11f, {0.35f, 0.2f, 0.1f});
  // The glass is painted at 0.55 over empty pixels, so the texture stays translucent and the scene
  // shows through. Its radius of 0.27 s reaches under the rim, which begins at 0.25 s, leaving no
  // gap between them.
  p.Disc(s * 0.42f, s * 0.42f, s * 0.27f, {0.7f, 0.88f, 1.0f}, 0.55f);
  p.Ring(s * 0.42f, s * 0.42f, s * 0.25f, s * 0.32f, {0.25f, 0.25f, 0.3f});
  p.Line(s * 0.3f, s * 0.3f, s * 0.38f, s * 0.24f, s * 0.04f, {1, 1, 1}, 0.8f);
}

void DrawWatch(Painter& p, float s) {
  p.Line(s * 0.5f, s * 0.08f, s * 0.5f, s * 0.2f, s * 0.05f, {0.8f, 0.65f, 0.3f});
  p.Disc(s * 0.5f, s * 0.55f, s * 0.36f, {0.85f, 0.68f, 0.28f});
  p.Disc(s * 0.5f, s * 0.55f, s * 0.29f, {0.98f, 0.96f, 0.9f});
  for (int i = 0; i < 12; ++i) {
    // Twelve marks, 30 degrees apart, on a circle of 0.24 s that lies inside the 0.29 s face.
    float a = i * kPi / 6;
    p.Disc(s * 0.5f + std::cos(a) * s * 0.24f, s * 0.55f + std::sin(a) * s * 0.24f, s * 0.015f, {0.2f, 0.2f, 0.2f});
  }
  p.Line(s * 0.5f, s * 0.55f, s * 0.5f, s * 0.36f, s * 0.03f, {0.1f, 0.1f, 0.1f});
  p.Line(s * 0.5f, s * 0.55f, s * 0.64f, s * 0.6f, s * 0.025f, {0.1f, 0.1f, 0.1f});
}

void DrawCat(Painter& p, float s) {
  Rgb fur{0.85f, 0.5f, 0.2f}, stripe{0.6f, 0.3f, 0.1f};
  p.Line(s * 0.7f, s * 0.85f, s * 0.92f, s * 0.45f, s * 0.08f, fur);  // tail
  p.Ellipse(s * 0.5f, s * 0.7f, s * 0.27f, s * 0.22f, fur);          // body
  p.Disc(s * 0.42f, s * 0.36f, s * 0.17f, fur);                       // head
  p.Triangle({s * 0.27f, s * 0.3f}, {s * 0.3f, s * 0.12f}, {s * 0.4f, s * 0.22f}, fur);
  p.Triangle({s * 0.45f, s * 0.21f}, {s * 0.55f, s * 0.1f}, {s * 0.58f, s * 0.3f}, fur);
  for (int i = 0; i < 3; ++i) p.Line(s * (0.4f + i * 0.1f), s * 0.55f, s * (0.42f + i * 0.1f), s * 0.75f, s * 0.03f, stripe);
  p.Disc(s * 0.37f, s * 0.34f, s * 0.025f, {0.1f, 0.3f, 0.1f});
  p.Disc(s * 0.48f, s * 0.34f, s * 0.025f, {0.1f, 0.3f, 0.1f});
}

// The position in this table is the item's index, used for texture names, drawing order, panel
// slots and DemoController::Found. The panel's width in BuildDemo is written for four entries and
// has to grow with the table.
const ItemArt kItems[] = {
    {"钥匙 Key", 160, {930, 992}, 0.45f, false, DrawKey},
    {"放大镜 Magnifier", 160, {1050, 985}, 0.7f, false, DrawMagnifier},
    {"怀表 Watch", 160, {250, 520}, 0.5f, false, DrawWatch},
    {"猫 Cat", 200, {1580, 700}, 0.9f, true, DrawCat},
};
constexpr int kItemCount = static_cast<int>(sizeof(kItems) / sizeof(kItems[0]));

// ---- components -----------------------------------------------------------------------------

// Pans the camera with one finger and zooms it with two, keeping the view inside the picture.
// A touch that begins on the UI belongs to the UI.
class DemoCamera : public ComponentT<DemoCamera> {
 public:
  Vec2 picture{kPictureW / kPixelsPerUnit, kPictureH / kPixelsPerUnit};  // world size, centred at 0
  float zoomRange = 2.5f;

  // Only raises a flag. Update eases the view back over the following frames, and a drag or pinch
  // cancels it.
  void ResetView() { mResetting = true; }

  void Update() override {
    Camera* cam = gameObject()->GetComponent<Camera>();
    if (!cam) return;
    float aspect = cam->Aspect();
    // orthographicSize is half the visible height. At 16:9 the picture's height would allow 7.68
    // but its width only 10.24 / 1.778 = 5.76, so fit is 5.76 and the closest zoom 5.76 / 2.5 =
    // 2.304. It is worked out per frame, so a change of the window's shape moves the limits.
    float fit = std::min(picture.y * 0.5f, picture.x * 0.5f / aspect);  // widest view inside the picture
    if (mFirst) {
      cam->orthographicSize = fit;
      mFirst = false;
    }
    Input& in = app().input();
    EventSystem* es = EventSystem::Current(gameObject()->world() ? *gameObject()->world() : app().world());
    std::vector<const Touch*> active;
    for (const Touch& t : in.Touches()) {
      // The finger is remembered from its first touch until it lifts, so one that slides off a
      // button onto the picture still does not pan. Erasing the id at the end matters because a
      // later touch may carry the same one.
      if (t.phase == TouchPhase::Began && es && es->IsPointerOverUI(t.position)) mIgnored.insert(t.fingerId);
      bool ignored = mIgnored.count(t.fingerId) != 0;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        mIgnored.erase(t.fingerId);
        continue;
      }
      if (!ignored) active.push_back(&t);
    }
    Vec3 pos = gameObject()->Position();
    float size = cam->orthographicSize;
    if (active.size() >= 2) {
      mResetting = false;
      Vec2 a = active[0]->position, b = active[1]->position;
      float d = Vec2::Distance(a, b);
      Vec2 mid = (a + b) * 0.5f;
      // mPrevDist is 0 on the first frame with two fingers, which then just records their
      // distance; zooming at once would have nothing to compare with. d > 1 keeps the division
      // away from zero.
      if (mPrevDist > 0 && d > 1) {
        // Zoom about the fingers' midpoint: the picture point under it stays under it.
        Vec3 before = cam->ScreenToWorldPoint({mid.x, mid.y, 0});
        // Spreading the fingers from 200 to 250 pixels turns a size of 5 into 5 * 200 / 250 = 4:
        // less of the world is visible, so the picture grows.
        cam->orthographicSize = std::clamp(size * mPrevDist / d, fit / zoomRange, fit);
        // Must be read after the size has changed and before the camera moves, because the
        // difference between the two points is exactly the shift needed. At a zoom limit the size
        // stays put, the points agree and the shift is zero.
        Vec3 after = cam->ScreenToWorldPoint({mid.x, mid.y, 0});
        pos = pos + Vec3(before.x - after.x, before.y - after.y, 0);
      }
      mPrevDist = d;
    } else {
      mPrevDist = 0;
      if (active.size() == 1 && active[0]->phase == TouchPhase::Moved) {
        mResetting = false;
        // World units per screen pixel: the visible height is 2 * size, so a size of 5.76 on 720
        // pixels gives 0.016. A 10 pixel drag moves the camera 0.16 the opposite way, which makes
        // the picture follow the finger.
        float perPixel = 2 * size / std::max(1.f, cam->PixelRect().h);
        pos = pos - Vec3(active[0]->deltaPosition.x * perPixel, active[0]->deltaPosition.y * perPixel, 0);
      }
    }
    if (mResetting) {
      // The share of the remaining way covered this frame, about 0.15 at 60 frames a second. The
      // exponential makes two short frames cover as much as one long one, so the speed does not
      // depend on the frame rate.
      float k = 1 - std::exp(-10 * static_cast<float>(app().UnscaledDeltaTime()));
      cam->orthographicSize = Lerp(cam->orthographicSize, fit, k);
      pos = Vec3::Lerp(pos, {0, 0, pos.z}, k);
      // The easing comes ever closer without arriving, so it is declared finished within a
      // thousandth of a unit.
      if (std::abs(cam->orthographicSize - fit) < 1e-3f && std::abs(pos.x) + std::abs(pos.y) < 1e-3f) mResetting = false;
    }
    // The size is limited first because the room left for panning depends on it. At 16:9 and the
    // widest view, rx is 0 and ry is 7.68 - 5.76 = 1.92, so the view can still slide up and down.
    // Keeping rx and ry at 0 or more ensures clamp gets a lower bound that is not above its upper
    // one.
    cam->orthographicSize = std::clamp(cam->orthographicSize, fit / zoomRange, fit);
    float hh = cam->orthographicSize, hw = hh * aspect;
    float rx = std::max(0.f, picture.x * 0.5f - hw), ry = std::max(0.f, picture.y * 0.5f - hh);
    pos.x = std::clamp(pos.x, -rx, rx);
    pos.y = std::clamp(pos.y, -ry, ry);
    gameObject()->SetPosition(pos);
  }

 private:
  std::set<int> mIgnored;
  float mPrevDist = 0;
  bool mFirst = true;
  bool mResetting = false;
};

// A dark overlay with a soft hole over a point of the scene, for a moment.
class DemoSpotlight : public ComponentT<DemoSpotlight>, public RenderLayer {
 public:
  Vec2 target;        // world point
  float radius = 1;   // world units
  // Show sets it to the present plus its duration; calling Show again replaces the target and
  // starts the time afresh.
  double until = -1;  // real time at which it goes away

  void Show(Vec2 world, float r, double seconds) {
    target = world;
    radius = r;
    until = app().RealTime() + seconds;
  }
  int RenderOrder() const override { return render_order::kOverlayBase - 1; }
  void Render(Renderer& r) override {
    if (app().RealTime() >= until) return;
    Camera* cam = Camera::Main(app().world());
    if (!cam) return;
    Vec3 s = cam->WorldToScreenPoint({target.x, target.y, 0});
    // Converts the world radius to pixels at the present zoom: 1.1 units at a size of 5.5 on 720
    // pixels is 72 pixels. The hole therefore grows with the picture.
    float px = radius / (2 * cam->orthographicSize) * cam->PixelRect().h;
    // Stays at 1 until 0.3 seconds remain, then falls evenly to 0: with 0.15 seconds left the
    // overlay has half its strength.
    float fade = static_cast<float>(std::min(1.0, (until - app().RealTime()) / 0.3));
    r.DrawSpotlight({0, 0, static_cast<float>(r.Width()), static_cast<float>(r.Height())}, {s.x, r.ToDrawY(s.y)}, px,
                    px * 0.5f, {0, 0, 0, 0.65f * fade});
  }
  // The layer is registered by its own address, so this and OnDisable must remain a pair.
  void OnEnable() override { app().AddRenderLayer(this); }
  void OnDisable() override { app().RemoveRenderLayer(this); }
};

// Declared ahead because DemoItem holds a handle to it. DemoItem::OnPointerClick is defined after
// the controller's body, since it calls Found.
class DemoController;

// A hidden thing: a tap finds it (a little pop, and a silhouette shows its colours).
class DemoItem : public ComponentT<DemoItem>, public IPointerClickHandler {
 public:
  int index = 0;
  bool found = false;
  Handle<DemoController> controller;
  void OnPointerClick(PointerEventData&) override;
  void Update() override {
    if (mPop <= 0) return;
    // mPop runs from 1 to 0 in a third of a second. The sine rises and falls once on the way,
    // peaking at 1.35 times the base scale when mPop is 0.5. The last step has mPop = 0 and so
    // restores the base scale exactly.
    mPop = std::max(0.f, mPop - static_cast<float>(app().DeltaTime()) * 3);
    float s = mBaseScale * (1 + 0.35f * std::sin(mPop * kPi));
    gameObject()->SetLocalScale({s, s});
  }
  // The scale has to be set before Start runs, as BuildDemo does while creating the object; the
  // pop returns to the value read here.
  void Start() override { mBaseScale = gameObject()->LocalScale().x; }

 private:
  float mPop = 0, mBaseScale = 1;
};

class DemoController : public ComponentT<DemoController> {
 public:
  Handle<Text> counter;
  // BuildDemo appends to labels, pictures and items once per entry of kItems, so one index fits
  // all three.
  std::vector<Handle<Text>> labels;
  std::vector<Handle<Image>> pictures;
  std::vector<Handle<DemoItem>> items;
  Handle<DemoSpotlight> spotlight;
  Handle<DemoCamera> camera;
  Handle<Canvas> canvas;

  // Landscape screens from 4:3 to 19.5:9: on screens narrower than 16:9 the UI keeps its
  // width (everything fits side by side), on wider ones its height.
  void LateUpdate() override {
    if (!canvas) return;
    Renderer& r = app().renderer();
    // A window without height counts as 16:9 instead of dividing by zero.
    float aspect = r.Height() > 0 ? static_cast<float>(r.Width()) / static_cast<float>(r.Height()) : 16.f / 9.f;
    canvas->matchWidthOrHeight = aspect < 16.f / 9.f ? 0.f : 1.f;
  }

  void Found(int index) {
    // Recounts the flags instead of keeping a running total, so the item must have set found
    // before it calls. The index merely picks the entry to restyle; -1 matches none and just
    // refreshes the text.
    int n = 0;
    for (auto& it : items) n += it && it->found;
    if (counter) counter->SetText("已找到 " + std::to_string(n) + " / " + std::to_string(items.size()) + "  found");
    if (index >= 0 && index < static_cast<int>(labels.size()) && labels[static_cast<size_t>(index)])
      labels[static_cast<size_t>(index)]->color = {0.45f, 0.9f, 0.45f, 1};
    if (index >= 0 && index < static_cast<int>(pictures.size()) && pictures[static_cast<size_t>(index)]) {
      // The plain material reveals the colours of an entry shown as a silhouette, and the lower
      // alpha dims it as done.
      pictures[static_cast<size_t>(index)]->material = SpriteMaterial::Plain();
      pictures[static_cast<size_t>(index)]->color = {1, 1, 1, 0.45f};
    }
    if (index >= 0 && index < kItemCount)
      Log::Info("[Demo] found " + std::string(kItems[index].name) + " (" + std::to_string(n) + "/" +
                std::to_string(items.size()) + ")");
  }
  void Hint() {
    // Takes the first item in table order that is still hidden, so repeated presses point at the
    // same one until it is found. With nothing left to find, nothing happens.
    for (auto& it : items)
      if (it && !it->found) {
        Vec3 p = it->gameObject()->Position();
        if (spotlight) spotlight->Show({p.x, p.y}, 1.1f, 2.0);
        return;
      }
  }
};

void DemoItem::OnPointerClick(PointerEventData&) {
  // A second tap must not replay the pop or log the find again. The flag is set before Found is
  // called because Found counts it.
  if (found) return;
  found = true;
  mPop = 1;
  if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->material = SpriteMaterial::Plain();
  if (controller) controller->Found(index);
}

// ---- building -------------------------------------------------------------------------------

Vec2 PictureToWorld(Vec2 px) {
  // Moves the origin from the top left corner to the centre and turns y upwards: the key at (930,
  // 992) lands at (-0.94, -2.24).
  return {(px.x - kPictureW * 0.5f) / kPixelsPerUnit, (kPictureH * 0.5f - px.y) / kPixelsPerUnit};
}

RectTransform* Place(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  // The object must already carry a RectTransform, as those made by CreateUIObject do.
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

Text* AddText(GameObject* o, const std::string& s, float size, TextAlign align, Color c, float outline = 0) {
  auto* t = o->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->alignment = align;
  t->verticalAlignment = TextVAlign::Middle;
  t->color = c;
  t->outlineWidth = outline;
  t->outlineColor = {0.1f, 0.05f, 0.02f, 1};
  // Texts take no pointer hits, so a tap on a button's label goes to the button beneath.
  t->raycastTarget = false;
  return t;
}

Button* AddButton(World& w, GameObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                  Vec2 pos, Vec2 size, Color bg) {
  auto* o = CreateUIObject(w, parent, name);
  // One value serves as both anchors and the pivot, so pos is an offset from that corner: {1, 0}
  // with {-20, 20} puts the button 20 units in from the bottom right.
  Place(o, anchor, anchor, anchor, pos, size);
  auto* img = o->AddComponent<Image>();
  img->color = bg;
  auto* b = o->AddComponent<Button>();
  auto* t = CreateUIObject(w, o, "Label");
  t->GetComponent<RectTransform>()->StretchToParent();
  AddText(t, label, 26, TextAlign::Center, Color::White());
  return b;
}

}  // namespace

// Paints the room from back to front, so the order of the calls is the order of depth. Coordinates
// are given for 2048 x 1536 and scaled by X and Y: at a width of 1024, X(1240) is 620. Discs take
// their radius from X alone and stay round at other proportions. The irregularities come from Hash
// over loop indices, so equal sizes give equal pictures.
std::vector<uint8_t> DemoPicture(int W, int H) {
  Painter p(W, H);
  const float sx = W / 2048.f, sy = H / 1536.f;
  auto X = [&](float v) { return v * sx; };
  auto Y = [&](float v) { return v * sy; };
  // Wall with a soft wallpaper pattern.
  p.VGradient(0, 0, W, Y(1060), {0.42f, 0.30f, 0.26f}, {0.70f, 0.55f, 0.42f});
  for (int i = 0; i < 40; ++i) p.Rect(X(i * 52.f), 0, X(i * 52.f + 8), Y(1060), {0.9f, 0.8f, 0.6f}, 0.06f);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x)
      p.Disc(X(26 + x * 104.f + (y % 2) * 52), Y(60 + y * 115.f), X(9), {0.95f, 0.85f, 0.65f}, 0.12f);
  // Skirting and floor boards.
  p.Rect(0, Y(1040), W, Y(1075), {0.28f, 0.17f, 0.1f});
  for (int row = 0; row < 8; ++row) {
    float y0 = Y(1075 + row * 58.f), y1 = Y(1075 + (row + 1) * 58.f);
    // Odd rows are shifted right by half a board, so counting starts at -1: that board runs from
    // -110 to 110 and fills the gap at the left edge.
    for (int i = -1; i < 12; ++i) {
      float off = (row % 2) * 110.f;
      float x0 = X(i * 220.f + off), x1 = X((i + 1) * 220.f + off);
      float k = 0.85f + 0.3f * Hash(i, row);
      p.VGradient(x0, y0, x1, y1, Shade({0.55f, 0.35f, 0.2f}, k), Shade({0.45f, 0.28f, 0.16f}, k));
      p.Rect(x1 - X(3), y0, x1, y1, {0.2f, 0.12f, 0.07f}, 0.8f);
    }
    p.Rect(0, y1 - Y(3), W, y1, {0.2f, 0.12f, 0.07f}, 0.8f);
  }
  // Window with an evening sky and the moon.
  p.Rect(X(1240), Y(170), X(1800), Y(760), {0.25f, 0.15f, 0.09f});
  p.VGradient(X(1265), Y(195), X(1775), Y(735), {0.12f, 0.12f, 0.35f}, {0.95f, 0.55f, 0.3f});
  p.Disc(X(1660), Y(300), X(45), {1, 0.97f, 0.85f});
  // The ranges keep the stars' centres within the sky and above the window's crossbar: x from 1270
  // to 1770, y from 200 to 450.
  for (int i = 0; i < 30; ++i) p.Disc(X(1270 + Hash(i, 7) * 500), Y(200 + Hash(i, 9) * 250), X(2.5f), {1, 1, 1}, 0.8f);
  p.Rect(X(1510), Y(195), X(1530), Y(735), {0.25f, 0.15f, 0.09f});
  p.Rect(X(1265), Y(455), X(1775), Y(475), {0.25f, 0.15f, 0.09f});
  p.Rect(X(1210), Y(740), X(1830), Y(790), {0.35f, 0.22f, 0.13f});  // sill
  // Bookshelf on the left.
  p.Rect(X(80), Y(280), X(520), Y(1060), {0.3f, 0.18f, 0.1f});
  for (int shelf = 0; shelf < 4; ++shelf) {
    float base = Y(460 + shelf * 190.f);
    p.Rect(X(80), base, X(520), base + Y(22), {0.22f, 0.13f, 0.07f});
    float x = X(100);
    // x grows by a book's width plus a gap on each pass, which ends the loop. A last book begun
    // just before 490 is cut at 500, inside the shelf's side.
    for (int b = 0; x < X(490); ++b) {
      float bw = X(22 + 22 * Hash(b, shelf)), bh = Y(110 + 50 * Hash(shelf, b));
      Rgb c = Mix(Mix({0.6f, 0.1f, 0.1f}, {0.1f, 0.3f, 0.55f}, Hash(b * 3, shelf)), {0.2f, 0.45f, 0.2f}, Hash(b, shelf * 5) * 0.6f);
      if (shelf == 0 && b == 3) x += X(120);  // room for the watch
      p.Rect(x, base - bh, std::min(x + bw, X(500)), base, c);
      p.Rect(x, base - bh + Y(15), std::min(x + bw, X(500)), base - bh + Y(22), {0.9f, 0.8f, 0.4f}, 0.7f);
      x += bw + X(4);
    }
  }
  // A framed painting.
  p.Rect(X(700), Y(240), X(1080), Y(560), {0.6f, 0.45f, 0.15f});
  p.VGradient(X(725), Y(265), X(1055), Y(535), {0.5f, 0.7f, 0.9f}, {0.3f, 0.55f, 0.3f});
  p.Triangle({X(760), Y(535)}, {X(880), Y(360)}, {X(1000), Y(535)}, {0.35f, 0.35f, 0.4f});
  p.Disc(X(990), Y(320), X(30), {1, 0.9f, 0.5f});
  // Rug, table with a lamp.
  p.Ellipse(X(1020), Y(1320), X(520), Y(150), {0.55f, 0.12f, 0.12f});
  p.Ellipse(X(1020), Y(1320), X(470), Y(118), {0.7f, 0.25f, 0.18f});
  p.Ellipse(X(1020), Y(1320), X(380), Y(80), {0.8f, 0.6f, 0.3f}, 0.5f);
  p.Rect(X(820), Y(1000), X(1420), Y(1040), {0.32f, 0.19f, 0.1f});  // table top
  p.Rect(X(850), Y(1040), X(880), Y(1260), {0.28f, 0.16f, 0.09f});
  p.Rect(X(1360), Y(1040), X(1390), Y(1260), {0.28f, 0.16f, 0.09f});
  p.Rect(X(1250), Y(900), X(1270), Y(1000), {0.2f, 0.2f, 0.2f});  // lamp
  p.Triangle({X(1180), Y(910)}, {X(1260), Y(780)}, {X(1340), Y(910)}, {0.95f, 0.85f, 0.55f});
  p.Ellipse(X(1260), Y(1000), X(50), Y(10), {0.15f, 0.15f, 0.15f});
  // Soft vignette.
  p.Shape(0, 0, W, H, [&](float x, float y, Rgb& out) {
    // dx and dy run from -1 to 1. The centre stays clear, the middle of a side gets 0.35 * 0.5 =
    // 0.175, and the corners reach the full 0.35.
    float dx = (x / W - 0.5f) * 2, dy = (y / H - 0.5f) * 2;
    out = {0, 0, 0};
    return 0.35f * Clamp01(dx * dx + dy * dy - 0.5f);
  });
  // Pixels returns a reference, so without the move the whole buffer would be copied; the painter
  // ends here and no longer needs it.
  return std::move(p.Pixels());
}

DemoInfo BuildDemo(App& app) {
  World& w = app.world();
  Renderer& r = app.renderer();
  DemoInfo info;
  info.root = w.CreateObject("Demo");
  // Made before the items and buttons, which take a handle to it or register their callbacks with
  // it.
  auto* ctrl = info.root->AddComponent<DemoController>();
  auto* spot = info.root->AddComponent<DemoSpotlight>();
  ctrl->spotlight = MakeHandle(spot);
  w.CreateObject("EventSystem", info.root)->AddComponent<EventSystem>();

  // Camera.
  info.camera = w.CreateObject("Main Camera", info.root);
  info.camera->tag = "MainCamera";
  // DemoCamera changes x and y but leaves this depth alone; its reset eases towards the present z.
  info.camera->SetLocalPosition({0, 0, -10});
  auto* cam = info.camera->AddComponent<Camera>();
  cam->backgroundColor = {0.05f, 0.05f, 0.07f, 1};
  ctrl->camera = MakeHandle(info.camera->AddComponent<DemoCamera>());

  // The picture.
  auto pixels = DemoPicture(kPictureW, kPictureH);
  TextureId pic = r.CreateTexture("demo/picture", kPictureW, kPictureH, pixels);
  auto* bg = w.CreateObject("Picture", info.root);
  auto* bgr = bg->AddComponent<SpriteRenderer>();
  bgr->sprite = CreateSprite(r, pic, {0, 0, static_cast<float>(kPictureW), static_cast<float>(kPictureH)}, {0.5f, 0.5f},
                             kPixelsPerUnit, "picture");
  bgr->sortingOrder = 0;
  // The lamp's glow, added on top of the picture.
  Painter glowArt(256, 256);
  glowArt.Shape(0, 0, 256, 256, [](float x, float y, Rgb& out) {
    float d = std::hypot(x - 128, y - 128) / 128;
    out = {1, 0.8f, 0.45f};
    // Squaring the falloff gives 0.55 at the centre, about 0.14 halfway out and 0 at the rim, so
    // the square texture shows no border.
    return 0.55f * Clamp01(1 - d) * Clamp01(1 - d);
  });
  auto* glow = w.CreateObject("Glow", info.root);
  glow->SetLocalPosition(Vec3(PictureToWorld({1260, 880}), 0));
  glow->SetLocalScale({2.6f, 2.6f});
  auto* glowR = glow->AddComponent<SpriteRenderer>();
  glowR->sprite = CreateSprite(r, r.CreateTexture("demo/glow", 256, 256, glowArt.Pixels()), {0, 0, 256, 256});
  glowR->material = SpriteMaterial::Additive();
  // Between the picture at 0 and the items, which start at 10, so the glow tints the room but not
  // the items.
  glowR->sortingOrder = 5;

  // UI.
  Canvas* canvas = CreateCanvas(w, "Canvas", {1280, 720}, 1);
  ctrl->canvas = MakeHandle(canvas);
  // Called by hand once the canvas handle is set, so the scaling choice is in place before the
  // first frame.
  ctrl->LateUpdate();
  canvas->gameObject()->SetParent(info.root);
  info.canvas = canvas->gameObject();
  GameObject* root = canvas->gameObject();
  auto* top = CreateUIObject(w, root, "TopBar");
  Place(top, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 64});
  top->AddComponent<Image>()->color = {0.05f, 0.04f, 0.06f, 0.72f};
  auto* title = CreateUIObject(w, top, "Title");
  Place(title, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
  AddText(title, "Seekwell 寻物  ·  拖动平移，滚轮或双指缩放  ·  Drag to pan, wheel or pinch to zoom", 24,
          TextAlign::Left, {1, 0.95f, 0.85f, 1}, 2);
  auto* count = CreateUIObject(w, top, "Counter");
  Place(count, {1, 0}, {1, 1}, {1, 0.5f}, {-24, 0}, {300, 0});
  ctrl->counter = MakeHandle(AddText(count, "", 26, TextAlign::Right, {1, 0.85f, 0.3f, 1}, 2));

  auto* panel = CreateUIObject(w, root, "ItemsPanel");
  Place(panel, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 12}, {4 * 180.f + 20, 150});
  panel->AddComponent<Image>()->color = {0.08f, 0.06f, 0.05f, 0.78f};

  for (int i = 0; i < kItemCount; ++i) {
    const ItemArt& art = kItems[i];
    Painter ip(art.size, art.size);
    art.draw(ip, static_cast<float>(art.size));
    std::string key = "demo/item" + std::to_string(i);
    TextureId tex = r.CreateTexture(key, art.size, art.size, ip.Pixels());
    // One sprite serves the scene and the panel. The silhouette lies in the material, so finding
    // the item swaps materials and leaves the texture alone.
    SpritePtr sprite = CreateSprite(r, tex, {0, 0, static_cast<float>(art.size), static_cast<float>(art.size)},
                                    {0.5f, 0.5f}, kPixelsPerUnit, art.name);
    // In the scene.
    auto* o = w.CreateObject(std::string("Item ") + art.name, info.root);
    o->SetLocalPosition(Vec3(PictureToWorld(art.place), 0));
    o->SetLocalScale({art.scale, art.scale});
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingOrder = 10 + i;
    if (art.silhouette) sr->material = SpriteMaterial::Silhouette({0.06f, 0.05f, 0.09f, 1});
    o->AddComponent<PolygonCollider2D>();
    auto* item = o->AddComponent<DemoItem>();
    item->index = i;
    item->controller = MakeHandle(ctrl);
    ctrl->items.push_back(MakeHandle(item));
    // In the panel: the picture (a silhouette for the shadowed one) and its name.
    auto* slot = CreateUIObject(w, panel, std::string("Slot ") + art.name);
    // Slot centres lie at 100, 280, 460 and 640 in a panel 740 wide, which leaves the same 100 at
    // both ends.
    Place(slot, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {100 + i * 180.f, 14}, {96, 96});
    auto* img = slot->AddComponent<Image>();
    img->sprite = sprite;
    img->preserveAspect = true;
    img->raycastTarget = false;
    if (art.silhouette) img->material = SpriteMaterial::Silhouette({0.85f, 0.85f, 0.9f, 1});
    ctrl->pictures.push_back(MakeHandle(img));
    auto* label = CreateUIObject(w, panel, std::string("Label ") + art.name);
    Place(label, {0, 0}, {0, 0}, {0.5f, 0}, {100 + i * 180.f, 6}, {176, 30});
    ctrl->labels.push_back(MakeHandle(AddText(label, art.name, 20, TextAlign::Center, Color::White())));
  }
  info.items = kItemCount;

  Button* reset = AddButton(w, root, "ResetButton", "重置视图 Reset", {1, 0}, {-20, 20}, {210, 56},
                            {0.2f, 0.45f, 0.75f, 0.95f});
  Handle<DemoController> hc = MakeHandle(ctrl);
  // The callback captures a handle rather than the raw pointer, so a click after the controller is
  // gone does nothing.
  reset->onClick.Add(ctrl, [hc] {
    if (hc && hc->camera) hc->camera->ResetView();
  });
  Button* hint = AddButton(w, root, "HintButton", "提示 Hint", {0, 0}, {20, 20}, {170, 56}, {0.75f, 0.4f, 0.15f, 0.95f});
  hint->onClick.Add(ctrl, [hc] {
    if (hc) hc->Hint();
  });
  // Runs after the lists are filled, so the counter opens with 0 / 4.
  ctrl->Found(-1);
  Log::Info("[Demo] ready: " + std::to_string(kItemCount) + " things to find");
  return info;
}

}  // namespace seekwell
