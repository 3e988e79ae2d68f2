#include "content/ScenePictures.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>

namespace korvix {

using Clock = std::chrono::steady_clock;

struct ScenePictures::Shared {
  std::shared_ptr<const SceneBundle> bundle;
  platform::PixelLayout layout = platform::PixelLayout::RGBA;
  bool pixels = true;
  int maxSide = SceneBundleLimits::kMaxTextureSide;
  size_t maxPending = 0;
  std::vector<bool> needAlpha;
  const platform::WorkerPool* pool = nullptr;  // the workers' pool (outlives their jobs)

  struct Decoded {
    size_t sprite = 0;
    platform::DecodedImage img;
    size_t bytes = 0;  // counted against maxPending until uploaded
    bool ok = false;
    std::string error;
  };

  std::mutex m;
  std::condition_variable room;
  std::condition_variable arrived;  // a decoded picture is waiting for its upload
  bool cancelled = false;
  size_t pendingBytes = 0;
  size_t buffersMade = 0;
  std::vector<std::vector<uint8_t>> spare;
  std::deque<Decoded> done;

  size_t Bytes(size_t sprite) const {
    if (!pixels) return 0;
    const BundleSprite& s = bundle->sprites[sprite];
    return static_cast<size_t>(std::max(0, s.width)) * static_cast<size_t>(std::max(0, s.height)) * 4;
  }

  // One picture. A worker waits for room first; the main thread (no pool) never waits, since
  // it is the one that makes room.
  void Decode(size_t sprite, bool waitForRoom) {
    const size_t need = Bytes(sprite);
    Decoded d;
    d.sprite = sprite;
    d.bytes = need;
    {
      std::unique_lock<std::mutex> lock(m);
      if (waitForRoom) {
        // Woken when an upload makes room or the load is dropped; the pool being torn down
        // is looked at now and then, so that joining never waits on an upload to come.
        while (!(cancelled || pendingBytes == 0 || pendingBytes + need <= maxPending)) {
          if (pool && pool->Stopping()) return;
          room.wait_for(lock, std::chrono::milliseconds(20));
        }
      }
      if (cancelled) return;
      pendingBytes += need;
      // The smallest spare buffer that holds the picture; a fresh one when none does.
      size_t best = spare.size();
      for (size_t i = 0; i < spare.size(); ++i)
        if (spare[i].capacity() >= need && (best == spare.size() || spare[i].capacity() < spare[best].capacity()))
          best = i;
      if (best < spare.size()) {
        d.img.pixels = std::move(spare[best]);
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(best));
      } else if (need > 0) {
        ++buffersMade;
      }
    }
    const BundleSprite& s = bundle->sprites[sprite];
    const std::span<const uint8_t> blob = bundle->Blob(s.blob);
    if (pixels) {
      const bool keep = sprite < needAlpha.size() && needAlpha[sprite];
      d.ok = platform::DecodePng(blob, layout, keep, d.img, d.error, maxSide);
    } else {
      d.ok = platform::PngSize(blob, d.img.width, d.img.height);
      if (!d.ok) d.error = "not a PNG picture";
    }
    {
      std::lock_guard<std::mutex> lock(m);
      if (cancelled) {
        pendingBytes -= need;
        return;
      }
      done.push_back(std::move(d));
    }
    arrived.notify_one();
  }

  // Main thread: waits until a decoded picture is there or `until` passes.
  bool WaitForOne(Clock::time_point until) {
    std::unique_lock<std::mutex> lock(m);
    return arrived.wait_until(lock, until, [&] { return cancelled || !done.empty(); }) && !done.empty();
  }

  bool Pop(Decoded& out) {
    std::lock_guard<std::mutex> lock(m);
    if (done.empty()) return false;
    out = std::move(done.front());
    done.pop_front();
    return true;
  }

  void Recycle(Decoded& d) {
    {
      std::lock_guard<std::mutex> lock(m);
      pendingBytes -= d.bytes;
      if (d.img.pixels.capacity() > 0) spare.push_back(std::move(d.img.pixels));
    }
    room.notify_all();
  }

  void Cancel() {
    {
      std::lock_guard<std::mutex> lock(m);
      cancelled = true;
      done.clear();
      spare.clear();
    }
    room.notify_all();
  }
};

ScenePictures::ScenePictures(std::shared_ptr<const SceneBundle> bundle, std::string keyPrefix,
                             platform::Renderer& renderer, std::vector<bool> needAlpha, ScenePicturesOptions options)
    : mShared(std::make_shared<Shared>()), mRenderer(renderer), mPrefix(std::move(keyPrefix)), mOptions(options) {
  Shared& sh = *mShared;
  sh.bundle = std::move(bundle);
  sh.layout = renderer.TextureLayout();
  sh.pixels = renderer.NeedsPixels();
  sh.maxSide = options.maxSide;
  sh.maxPending = options.maxPendingBytes;
  sh.needAlpha = std::move(needAlpha);
  const size_t n = sh.bundle ? sh.bundle->sprites.size() : 0;
  mTextures.assign(n, 0);
  mOrder.resize(n);
  std::iota(mOrder.begin(), mOrder.end(), size_t{0});
  std::stable_sort(mOrder.begin(), mOrder.end(), [&](size_t a, size_t b) { return sh.Bytes(a) > sh.Bytes(b); });
  // Sizes alone cost nothing worth a thread.
  if (!mOptions.pool || !sh.pixels) {
    mOptions.pool = nullptr;
    return;
  }
  sh.pool = mOptions.pool;
  for (size_t sprite : mOrder) {
    std::shared_ptr<Shared> shared = mShared;
    mOptions.pool->Post([shared, sprite] { shared->Decode(sprite, true); });
  }
}

ScenePictures::~ScenePictures() {
  mShared->Cancel();
  if (!mTaken)
    for (auto id : mTextures)
      if (id) mRenderer.ReleaseTexture(id);
}

size_t ScenePictures::BuffersMade() const {
  std::lock_guard<std::mutex> lock(mShared->m);
  return mShared->buffersMade;
}

bool ScenePictures::Upload(size_t sprite, platform::DecodedImage& img) {
  const BundleSprite& s = mShared->bundle->sprites[sprite];
  platform::TextureId id = mRenderer.CreateTextureFromImage(mPrefix + s.name, img);
  if (!id) return false;
  mTextures[sprite] = id;
  ++mUploaded;
  return true;
}

bool ScenePictures::Step() {
  if (Done()) return true;
  const auto start = Clock::now();
  const auto budget = std::chrono::duration<double>(mOptions.frameBudgetSeconds);
  while (!Done()) {
    Shared::Decoded d;
    if (!mShared->Pop(d)) {
      if (mOptions.pool) {
        // The rest of the frame's budget is spent waiting for the workers' next picture, so a
        // frame that costs little (or a run stepped faster than real time) still moves on.
        const auto until = start + std::chrono::duration_cast<Clock::duration>(budget);
        if (!mShared->WaitForOne(until) || !mShared->Pop(d)) break;
      } else {
        if (mNextInline >= mOrder.size()) break;
        mShared->Decode(mOrder[mNextInline++], false);
        if (!mShared->Pop(d)) break;
      }
    }
    const std::string& name = mShared->bundle->sprites[d.sprite].name;
    if (!d.ok) {
      mError = "sprite \"" + name + "\": picture does not decode (" + d.error + ")";
    } else if (!Upload(d.sprite, d.img)) {
      mError = "sprite \"" + name + "\": picture does not decode (the renderer refused it)";
    }
    mShared->Recycle(d);
    if (Failed()) {
      mShared->Cancel();
      break;
    }
    if (Clock::now() - start >= budget) break;
  }
  return Done();
}

std::vector<platform::TextureId> ScenePictures::TakeTextures() {
  mTaken = true;
  return mTextures;
}

std::vector<bool> ScenePictures::AlphaNeeds(const SceneBundle& bundle, bool silhouetteLevel) {
  std::vector<bool> need(bundle.sprites.size(), silhouetteLevel);
  for (const auto& n : bundle.nodes)
    if (n.material == "silhouette" && n.sprite >= 0 && static_cast<size_t>(n.sprite) < need.size()) need[static_cast<size_t>(n.sprite)] = true;
  return need;
}

}  // namespace korvix
