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

  // Counts a picture's bytes as pending and hands it a buffer: the smallest spare one that holds
  // it, a fresh one when none does. A worker waits for room first; the main thread (no pool)
  // never waits, since it is the one that makes room. False when the load is dropped.
  bool Acquire(size_t sprite, Decoded& d, bool waitForRoom) {
    const size_t need = Bytes(sprite);
    d.sprite = sprite;
    d.bytes = need;
    std::unique_lock<std::mutex> lock(m);
    if (waitForRoom) {
      // Woken when an upload makes room or the load is dropped; the pool being torn down
      // is looked at now and then, so that joining never waits on an upload to come.
      while (!(cancelled || pendingBytes == 0 || pendingBytes + need <= maxPending)) {
        if (pool && pool->Stopping()) return false;
        room.wait_for(lock, std::chrono::milliseconds(20));
      }
    }
    if (cancelled) return false;
    pendingBytes += need;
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
    return true;
  }

  bool KeepAlpha(size_t sprite) const { return sprite < needAlpha.size() && needAlpha[sprite]; }

  // One whole picture, queued for its upload.
  void Decode(size_t sprite, bool waitForRoom) {
    Decoded d;
    if (!Acquire(sprite, d, waitForRoom)) return;
    const size_t need = d.bytes;
    const BundleSprite& s = bundle->sprites[sprite];
    const std::span<const uint8_t> blob = bundle->Blob(s.blob);
    if (pixels) {
      d.ok = platform::DecodePng(blob, layout, KeepAlpha(sprite), d.img, d.error, maxSide);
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

struct ScenePictures::Work {
  Shared::Decoded d;
  bool byRows = false;             // decoded here, a band at a time (no pool)
  platform::PngRowDecoder rows;
  bool stripAsked = false;
  platform::TextureId strip = 0;   // the texture filled a strip at a time; 0: uploaded whole
  int uploadedRows = 0;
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
  if (mWork && mWork->strip) mRenderer.ReleaseTexture(mWork->strip);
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

bool ScenePictures::NextPicture(Clock::time_point until) {
  Shared& sh = *mShared;
  if (mOptions.pool) {
    Shared::Decoded d;
    if (!sh.Pop(d) && !(sh.WaitForOne(until) && sh.Pop(d))) return false;
    mWork = std::make_unique<Work>();
    mWork->d = std::move(d);
    return true;
  }
  if (mNextInline >= mOrder.size()) return false;
  const size_t sprite = mOrder[mNextInline++];
  if (!sh.pixels) {  // sizes alone: read from the header at once
    sh.Decode(sprite, false);
    Shared::Decoded d;
    if (!sh.Pop(d)) return false;
    mWork = std::make_unique<Work>();
    mWork->d = std::move(d);
    return true;
  }
  auto w = std::make_unique<Work>();
  if (!sh.Acquire(sprite, w->d, false)) return false;
  w->byRows = true;
  const std::span<const uint8_t> blob = sh.bundle->Blob(sh.bundle->sprites[sprite].blob);
  w->d.ok = w->rows.Begin(blob, sh.layout, sh.KeepAlpha(sprite), w->d.img, w->d.error, sh.maxSide);
  mWork = std::move(w);
  return true;
}

bool ScenePictures::Advance() {
  Work& w = *mWork;
  const size_t sprite = w.d.sprite;
  const std::string& name = mShared->bundle->sprites[sprite].name;
  auto fail = [&](const std::string& why) {
    mError = "sprite \"" + name + "\": picture does not decode (" + why + ")";
    if (w.strip) mRenderer.ReleaseTexture(w.strip);
    mShared->Recycle(w.d);
    mWork.reset();
    return false;
  };
  if (!w.d.ok) return fail(w.d.error);
  platform::DecodedImage& img = w.d.img;
  const size_t rowBytes = static_cast<size_t>(std::max(1, img.width)) * 4;
  const int band = static_cast<int>(std::clamp<size_t>(mOptions.bandBytes / rowBytes, 1, 1u << 16));
  if (w.byRows && !w.rows.Done() && !w.rows.Next(band, w.d.error)) return fail(w.d.error);
  const int ready = w.byRows ? w.rows.RowsDone() : img.height;
  if (!w.stripAsked) {
    w.stripAsked = true;
    if (mShared->pixels && img.pixels.size() > mOptions.bandBytes)
      w.strip = mRenderer.BeginTexture(mPrefix + name, img.width, img.height);
  }
  if (w.strip) {
    if (ready > w.uploadedRows) {
      const int n = std::min(band, ready - w.uploadedRows);
      const uint8_t* first = img.pixels.data() + static_cast<size_t>(w.uploadedRows) * rowBytes;
      if (!mRenderer.UpdateTextureRows(w.strip, w.uploadedRows, n, first)) return fail("the renderer refused it");
      w.uploadedRows += n;
    }
    if (w.uploadedRows < img.height) return true;
    mRenderer.FinishTexture(w.strip, img);
    mTextures[sprite] = w.strip;
    w.strip = 0;
    ++mUploaded;
  } else {
    if (ready < img.height) return true;  // rows still to decode
    if (!Upload(sprite, img)) return fail("the renderer refused it");
  }
  mShared->Recycle(w.d);
  mWork.reset();
  return true;
}

bool ScenePictures::Step() {
  if (Done()) return true;
  const auto start = Clock::now();
  // The rest of the frame's budget may be spent waiting for the workers' next picture, so a
  // frame that costs little (or a run stepped faster than real time) still moves on.
  const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mOptions.frameBudgetSeconds));
  while (!Done()) {
    if (!mWork && !NextPicture(until)) break;
    if (!Advance()) {
      mShared->Cancel();
      break;
    }
    if (Clock::now() >= until) break;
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
