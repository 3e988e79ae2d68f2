// The side-by-side hidden-object scene workload, run the same way by another engine on the same
// machine so that the figures compare as ratios: a 2048 x 1536 background, 300 rotated item
// sprites with 24-point hit polygons, 500 looping tweens (alpha and position), a camera that
// zooms and drifts every frame, and one hit query per frame, through our engine (sprites,
// tweens, camera, polygon colliders, the SDL renderer). Prints one JSON line.
//
//   peer_scene --assets DIR [--launch-ms WALLCLOCK_MS] [--frames 600] [--warmup 30]
//
// The assets come from peer_gen_assets.py (bg.png, item0.png .. item5.png). The peak memory
// is measured from outside (bench.sh runs this under /usr/bin/time -v and adds it).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/Sprite.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/EventSystem.h"

using namespace platform;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kItems = 300, kTweens = 500;

// s = (s * 1103515245 + 12345) mod 2^31; each draw is the new s.
struct Lcg {
  uint64_t s;
  uint64_t Next() { return s = (s * 1103515245ull + 12345ull) % 2147483648ull; }
};

struct Item {
  GameObject* obj;
  SpriteRenderer* sprite;
  PolygonCollider2D* collider;
};

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

// Nearest-rank percentile.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
}

void PlaceCamera(GameObject* cam, Camera* c, int f) {
  const double s = 0.75 + 0.25 * std::sin(0.004 * f);  // screen pixels per background pixel
  const double cx = 1024 + (1024 - 512 / s) * std::sin(0.0031 * f);
  const double cy = 768 + (768 - 384 / s) * std::sin(0.0047 * f + 1);
  c->orthographicSize = static_cast<float>(kH / 2.0 / s);
  cam->SetPosition({static_cast<float>(cx), static_cast<float>(cy), -10});
}

// The query point for draw q: window pixels (x right, y down) as the workload gives it, in
// the engine's screen convention (y up from the bottom edge).
Vec2 QueryPoint(uint64_t q) { return {static_cast<float>(q % kW), static_cast<float>(kH) - static_cast<float>(q % kH)}; }

// The query as a tap asks it: the game's own scene raycast (every camera, every collider,
// sorting order), which answers with the topmost item's object. Returns its index, or -1.
int Query(const EventSystem& events, const std::unordered_map<const GameObject*, int>& index, uint64_t q) {
  const RaycastResult r = events.RaycastScene(QueryPoint(q));
  auto it = r ? index.find(r.object) : index.end();
  return it == index.end() ? -1 : it->second;
}

// The same answer worked out plainly (not timed): the last item in draw order whose polygon
// holds the point. Every query is checked against it.
int PlainQuery(const std::vector<Item>& items, const Camera* cam, uint64_t q) {
  const Vec3 world = cam->ScreenToWorldPoint(Vec3(QueryPoint(q)));
  for (int i = kItems - 1; i >= 0; --i)
    if (items[static_cast<size_t>(i)].collider->OverlapPoint(world.xy())) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = "peer-assets";
  double launchMs = -1;
  int frames = 600, warmup = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--assets") assets = argv[i + 1];
    else if (a == "--launch-ms") launchMs = std::atof(argv[i + 1]);
    else if (a == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--warmup") warmup = std::max(0, std::atoi(argv[i + 1]));
  }
  Log::SetConsole(false);

  sdl::SdlBackendOptions o;
  o.title = "Seekwell side-by-side scene";
  o.width = kW;
  o.height = kH;
  o.resizable = false;
  o.vsync = false;
  o.fpsCap = 0;
  o.fixedStep = 1.0 / 60.0;  // animation by frame number; Present() never sleeps
  o.audio = false;
  std::unique_ptr<sdl::SdlBackend> backendOwner;
  try {
    backendOwner = std::make_unique<sdl::SdlBackend>(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "no window: %s\n", e.what());
    return 1;
  }
  sdl::SdlBackend* backend = backendOwner.get();
  App app(std::move(backendOwner));
  app.clearColor = Color::Black();
  Renderer& r = app.renderer();
  World& w = app.world();

  GameObject* camObj = w.CreateObject("camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->backgroundColor = Color::Black();

  SpritePtr bg = LoadSprite(r, assets + "/bg.png", 1.f);
  std::vector<SpritePtr> pics;
  for (int k = 0; k < 6; ++k) pics.push_back(LoadSprite(r, assets + "/item" + std::to_string(k) + ".png", 1.f));
  if (!bg || std::any_of(pics.begin(), pics.end(), [](const SpritePtr& p) { return !p; })) {
    std::fprintf(stderr, "assets missing in %s (run peer_gen_assets.py %s)\n", assets.c_str(), assets.c_str());
    return 1;
  }
  auto* events = w.CreateObject("events")->AddComponent<EventSystem>();
  GameObject* bgObj = w.CreateObject("background");
  bgObj->SetPosition({1024, 768, 0});
  bgObj->AddComponent<SpriteRenderer>()->sprite = bg;

  Lcg lcg{12345};
  std::vector<Item> items;
  for (int i = 0; i < kItems; ++i) {
    const float x = 64.f + static_cast<float>(lcg.Next() % 1920);
    const float y = 64.f + static_cast<float>(lcg.Next() % 1408);
    const float rot = static_cast<float>(lcg.Next() % 360);
    const float phase = static_cast<float>(lcg.Next() % 628) / 100.f;
    GameObject* obj = w.CreateObject("item" + std::to_string(i));
    obj->SetPosition({x, y, 0});
    obj->SetLocalRotation(rot);
    auto* sr = obj->AddComponent<SpriteRenderer>();
    sr->sprite = pics[static_cast<size_t>(i % 6)];
    sr->sortingOrder = i + 1;  // a higher index is drawn on top
    std::vector<Vec2> poly;
    for (int j = 0; j < 24; ++j) {
      const float a = 2 * kPi * static_cast<float>(j) / 24;
      const float rr = 56 + 4 * std::sin(3 * a + phase);
      poly.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    auto* col = obj->AddComponent<PolygonCollider2D>();
    col->points = std::move(poly);
    items.push_back({obj, sr, col});
  }
  std::unordered_map<const GameObject*, int> index;
  for (size_t i = 0; i < items.size(); ++i) index[items[i].obj] = static_cast<int>(i);
  auto& tw = app.tweens();
  tw.Reserve(kTweens, 0);
  for (int k = 0; k < kTweens; ++k) {
    Item& it = items[static_cast<size_t>(k % kItems)];
    if (k < kItems) {
      Handle<SpriteRenderer> h = MakeHandle(it.sprite);
      tw.FromTo<float>([h](float a) {
          if (h) h->color.a = a;
        }, 1.0f, 0.3f, 2.0f)
          .SetEase(Ease::InOutSine)
          .SetLoops(-1, LoopType::Yoyo)
          .SetLink(it.sprite);
    } else {
      const float dx = static_cast<float>(static_cast<int64_t>(lcg.Next() % 49) - 24);
      const float dy = static_cast<float>(static_cast<int64_t>(lcg.Next() % 49) - 24);
      Vec3 p = it.obj->LocalPosition();
      tw.MoveLocal(it.obj, {p.x + dx, p.y + dy, p.z}, 2.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    }
  }

  using Clock = std::chrono::steady_clock;
  Lcg queries{777};
  std::vector<double> frameMs, queryUs;
  frameMs.reserve(static_cast<size_t>(frames));
  queryUs.reserve(static_cast<size_t>(frames));
  double startupMs = -1;
  long hits = 0, mismatches = 0;
  Clock::time_point last{};
  for (int f = 0; f < warmup + frames; ++f) {
    PlaceCamera(camObj, cam, f);
    const uint64_t q = queries.Next();
    const auto q0 = Clock::now();
    const int hit = Query(*events, index, q);
    const auto q1 = Clock::now();
    hits += hit >= 0;
    mismatches += hit != PlainQuery(items, cam, q);
    app.Step();
    const auto now = Clock::now();
    if (f == 0 && launchMs >= 0) {
      const double wall = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
      startupMs = wall - launchMs;
    }
    if (f >= warmup) {
      frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      queryUs.push_back(std::chrono::duration<double, std::micro>(q1 - q0).count());
    }
    last = now;
  }
  // Back-to-back queries after the run, with the view of the last frame.
  const int batch = 10000;
  const auto b0 = Clock::now();
  long batchHits = 0;
  for (int i = 0; i < batch; ++i) batchHits += Query(*events, index, queries.Next()) >= 0;
  const double batchUs = std::chrono::duration<double, std::micro>(Clock::now() - b0).count() / batch;

  const char* driver = SDL_GetCurrentVideoDriver();
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf(
      "{\"engine\":\"seekwell\",\"renderer\":\"%s\",\"video_driver\":\"%s\",\"lp_num_threads\":\"%s\","
      "\"window\":\"%dx%d\",\"N\":%d,\"T\":%d,\"F\":%d,\"warmup\":%d,\"vsync\":false,"
      "\"startup_wall_ms_from_launch\":%.1f,\"frame_ms_mean\":%.3f,\"frame_ms_p50\":%.3f,\"frame_ms_p95\":%.3f,"
      "\"frame_ms_max\":%.3f,\"query_us_in_frame_mean\":%.3f,\"query_us_in_frame_p95\":%.3f,\"batch_query_us\":%.3f,"
      "\"query_hits\":%ld,\"query_mismatches\":%ld,\"batch_hits\":%ld}\n",
      backend->RendererName().c_str(), driver ? driver : "", lp ? lp : "default", kW, kH, kItems, kTweens, frames,
      warmup, startupMs, Mean(frameMs), Percentile(frameMs, 50), Percentile(frameMs, 95),
      frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end()), Mean(queryUs), Percentile(queryUs, 95),
      batchUs, hits, mismatches, batchHits);
  std::fflush(stdout);
  return 0;
}
