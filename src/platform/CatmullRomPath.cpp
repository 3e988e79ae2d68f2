/*
 * Draws a smooth curve through the given points and maps progress from 0 to 1 onto it. The
 * constructor measures the curve once into a table of running lengths; Evaluate turns progress
 * into a segment and a fraction, through that table when speed is constant, and computes the cubic
 * there.
 */
#include <algorithm>
#include <cmath>

#include "platform/Tween.h"

namespace platform {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> points, bool constantSpeed, int resolution)
    : mPoints(std::move(points)), mConstantSpeed(constantSpeed), mResolution(std::clamp(resolution, 1, 100)) {
  size_t segs = mPoints.size() > 1 ? mPoints.size() - 1 : 0;
  // Three points at resolution 10 give 21 entries, and point i sits at entry i * 10. With no
  // segments one zero remains, so back() is valid.
  mCum.assign(segs * mResolution + 1, 0.f);
  Vec3 prev = mPoints.empty() ? Vec3{} : mPoints.front();
  size_t k = 1;
  for (size_t s = 0; s < segs; ++s)
    for (int i = 1; i <= mResolution; ++i, ++k) {
      Vec3 p = Segment(s, static_cast<float>(i) / mResolution);
      mCum[k] = mCum[k - 1] + (p - prev).Length();
      prev = p;
    }
  mTotal = mCum.back();
  if (!(mTotal > 0)) mConstantSpeed = false;  // all points equal: nothing to measure
}

// Needs a point at seg + 1. A missing outer neighbour is mirrored: ends 0 and 10 give -10 before
// them.
Vec3 CatmullRomPath::Segment(size_t seg, float u) const {
  size_t n = mPoints.size();
  const Vec3& p1 = mPoints[seg];
  const Vec3& p2 = mPoints[seg + 1];
  Vec3 p0 = seg > 0 ? mPoints[seg - 1] : p1 + (p1 - p2);
  Vec3 p3 = seg + 2 < n ? mPoints[seg + 2] : p2 + (p2 - p1);
  float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) *
         0.5f;
}

float CatmullRomPath::SegmentParam(float k) const {
  size_t segs = mPoints.size() - 1;
  k = Clamp01(k);
  if (!mConstantSpeed) return k * static_cast<float>(segs);
  float target = k * mTotal;
  // With lengths 0, 4, 10, resolution 2 and k = 0.7, the target 7 lies halfway from 4 to 10,
  // giving (1 + 0.5) / 2 = 0.75.
  auto it = std::lower_bound(mCum.begin(), mCum.end(), target);
  size_t i = static_cast<size_t>(it - mCum.begin());
  if (i == 0) return 0;
  if (i >= mCum.size()) return static_cast<float>(segs);
  float span = mCum[i] - mCum[i - 1];
  float f = span > 0 ? (target - mCum[i - 1]) / span : 0;
  return (static_cast<float>(i - 1) + f) / static_cast<float>(mResolution);
}

Vec3 CatmullRomPath::Evaluate(float k) const {
  if (mPoints.empty()) return {};
  if (mPoints.size() == 1) return mPoints.front();
  size_t segs = mPoints.size() - 1;
  float u = SegmentParam(k);
  // At k = 1 `u` equals the segment count; the clamp keeps the last segment, and f = 1 returns its
  // end point exactly.
  size_t seg = std::min(segs - 1, static_cast<size_t>(u));
  float f = u - static_cast<float>(seg);
  if (f >= 1) return mPoints[seg + 1];
  return Segment(seg, f);
}

float CatmullRomPath::ProgressAtPoint(size_t i) const {
  if (mPoints.size() < 2) return 0;
  i = std::min(i, mPoints.size() - 1);
  if (!mConstantSpeed) return static_cast<float>(i) / static_cast<float>(mPoints.size() - 1);
  // The constructor turns constant speed off unless the total is positive, so this never divides
  // by zero.
  return mCum[i * mResolution] / mTotal;
}

}  // namespace platform
