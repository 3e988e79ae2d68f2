#pragma once
// The pictures of one scene bundle on their way to the renderer, spread over frames.
//
// With a worker pool the PNG blobs are decoded on its threads, largest first (the background
// is the longest single job, so it starts at once while the items share the other threads),
// straight into the renderer's texture byte order; the main thread only uploads, and Step()
// stops uploading once the frame's budget is spent. Without a pool (a build without threads)
// Step() decodes and uploads on the main thread until the budget is spent. Either way a picture
// larger than `bandBytes` goes in bands of rows: decoded a band per unit of work without a pool,
// and uploaded a strip per unit where the renderer fills textures in strips, so no frame
// freezes for the background (or the whole bundle).
//
// Decoded pixels wait in a few recycled buffers: the workers hold back once `maxPendingBytes`
// are decoded and not yet uploaded, so a load touches a bounded amount of fresh memory. Alpha
// planes are copied out only for the pictures that `needAlpha` marks (silhouettes).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneBundle.h"
#include "platform/Renderer.h"
#include "platform/WorkerPool.h"

namespace korvix {

struct ScenePicturesOptions {
  platform::WorkerPool* pool = nullptr;   // null: decoded on the main thread inside Step()
  double frameBudgetSeconds = 0.008;      // main-thread work per Step (at least one picture)
  size_t maxPendingBytes = 48u << 20;     // decoded, not yet uploaded
  size_t bandBytes = 512u << 10;          // one unit of work on a large picture: rows of about this size
  int maxSide = SceneBundleLimits::kMaxTextureSide;
};

class ScenePictures {
 public:
  // `keyPrefix` + sprite name is each texture's cache key. `needAlpha[i]` (absent = false)
  // keeps the alpha plane of sprite i. Decoding starts here when there is a pool.
  ScenePictures(std::shared_ptr<const SceneBundle> bundle, std::string keyPrefix, platform::Renderer& renderer,
                std::vector<bool> needAlpha, ScenePicturesOptions options);
  // Stops the workers' remaining jobs for this bundle (those running finish and are dropped)
  // and releases the textures not taken.
  ~ScenePictures();
  ScenePictures(const ScenePictures&) = delete;
  ScenePictures& operator=(const ScenePictures&) = delete;

  // Main thread, once a frame. True once every picture is a texture, or one failed.
  bool Step();
  bool Done() const { return mUploaded == mTextures.size() || Failed(); }
  bool Failed() const { return !mError.empty(); }
  const std::string& Error() const { return mError; }
  size_t Uploaded() const { return mUploaded; }
  size_t Count() const { return mTextures.size(); }
  // Buffers allocated for decoded pixels so far (the rest were recycled).
  size_t BuffersMade() const;
  // The textures in bundle sprite order; the caller owns them from here.
  std::vector<platform::TextureId> TakeTextures();

  // Which sprites the silhouette material may draw: those of nodes drawn with it, and every
  // sprite when the whole level shows outlines.
  static std::vector<bool> AlphaNeeds(const SceneBundle& bundle, bool silhouetteLevel);

  struct Shared;  // the state the workers share with the main thread
  struct Work;    // the picture the main thread is decoding or uploading

 private:
  bool Upload(size_t sprite, platform::DecodedImage& img);
  // Takes the next picture to work on: the workers' next decoded one (waited for until
  // `until`), or without a pool the next to decode. False when there is none yet.
  bool NextPicture(std::chrono::steady_clock::time_point until);
  // One unit of work on the current picture: a band decoded and/or a strip uploaded, or the
  // whole picture uploaded. False when the picture failed (mError set).
  bool Advance();

  std::shared_ptr<Shared> mShared;
  platform::Renderer& mRenderer;
  std::string mPrefix;
  ScenePicturesOptions mOptions;
  std::vector<platform::TextureId> mTextures;
  size_t mUploaded = 0;
  size_t mNextInline = 0;  // without a pool: the next picture to decode (in mOrder)
  std::vector<size_t> mOrder;  // sprites, largest picture first
  std::unique_ptr<Work> mWork;
  std::string mError;
  bool mTaken = false;
};

}  // namespace korvix
