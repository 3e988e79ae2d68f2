#include "screens/BackCurtainAnimation.h"

#include <algorithm>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "util/ScreenFitting.h"
#include "util/Access.h"

namespace korvix::ui {

using platform::Ease;
using R = brixtools::BrixTools::RatioTypes;

namespace {
BackCurtainAnimation* s_instance = nullptr;
}

BackCurtainAnimation* BackCurtainAnimation::instance() { return s_instance; }

void BackCurtainAnimation::ShowNow() {
  if (s_instance) s_instance->doShowNow();
}

void BackCurtainAnimation::Show(std::function<void()> completeCallback) {
  if (s_instance) s_instance->doShow(std::move(completeCallback));
  else if (completeCallback) completeCallback();  // nothing to close: do not leave the caller waiting
}

void BackCurtainAnimation::Hide(std::function<void()> completeCallback) {
  if (s_instance) s_instance->doHide(std::move(completeCallback));
  else if (completeCallback) completeCallback();
}

void BackCurtainAnimation::Awake() {
  s_instance = this;
  gameObject()->SetActive(false);
}

void BackCurtainAnimation::LateUpdate() {
  if (!mShowed || mSeq.IsActive()) return;
  const float before = mSizeX;
  setSizeX();
  if (mSizeX == before) return;
  for (auto* half : {leftRT.Get(), rightRT.Get()})
    if (half) half->SetSizeDelta({mSizeX, half->sizeDelta().y});
}

void BackCurtainAnimation::OnDisable() {
  // Switched off with an animation under way: its callers still hear that it is over.
  mSeq.Kill();
  releasePending();
}

void BackCurtainAnimation::OnDestroy() {
  mSeq.Kill();
  releasePending();
  if (s_instance == this) s_instance = nullptr;
}

float& BackCurtainAnimation::SizeFor(RatioTypes t) {
  switch (t) {
    case R::RATIO_4_X_3: return sizeX_RATIO_4_X_3;
    case R::RATIO_3_X_2: return sizeX_RATIO_3_X_2;
    case R::RATIO_16_X_10: return sizeX_RATIO_16_X_10;
    case R::RATIO_5_X_3: return sizeX_RATIO_5_X_3;
    case R::RATIO_17_X_10: return sizeX_RATIO_17_X_10;
    case R::RATIO_16_X_9: return sizeX_RATIO_16_X_9;
    case R::RATIO_18_5_X_9: return sizeX_RATIO_18_5_X_9;
    case R::RATIO_19_5_X_10: return sizeX_RATIO_19_5_X_10;
    case R::RATIO_18_X_9: return sizeX_RATIO_18_X_9;
    case R::RATIO_18_7_X_9: return sizeX_RATIO_18_7_X_9;
    case R::RATIO_19_X_9: return sizeX_RATIO_19_X_9;
    case R::RATIO_19_3_X_9: return sizeX_RATIO_19_3_X_9;
    case R::RATIO_19_5_X_9: return sizeX_RATIO_19_5_X_9;
    case R::None: break;
  }
  return sizeX_Def;
}

void BackCurtainAnimation::setSizeX() {
  // The class of the screen's long side over its short side: in landscape the plain
  // height-over-width ratio would always pick the 4:3 width.
  mSizeX = SizeFor(ScreenAspect::CurrentClass());
  // The halves always meet: a window of a shape between the classes (a desktop window can take
  // any size) would otherwise leave a gap in the middle.
  if (leftRT) {
    if (auto* parent = leftRT->ParentRect()) mSizeX = std::max(mSizeX, parent->Width() * 0.5f + 2.f);
  }
}

void BackCurtainAnimation::releasePending() {
  auto pending = std::move(mPending);
  mPending.clear();
  for (auto& fn : pending)
    if (fn) fn();
}

void BackCurtainAnimation::finish() {
  auto pending = std::move(mPending);
  mPending.clear();
  for (auto& fn : pending)
    if (fn) fn();
}

void BackCurtainAnimation::doShowNow() {
  setSizeX();
  mShowed = true;
  // A running opening would deactivate the curtain when it ends: stop it, and tell its caller.
  mSeq.Kill();
  releasePending();
  gameObject()->SetActive(true);
  for (auto* half : {leftRT.Get(), rightRT.Get()}) {
    if (!half) continue;
    half->SetAnchoredPosition({0, 0});
    half->SetSizeDelta({mSizeX, half->sizeDelta().y});
  }
}

void BackCurtainAnimation::doShow(std::function<void()> complete) {
  setSizeX();
  if (mShowed) {
    // Closed, or closing: complete with the closing that runs, else at once.
    if (mSeq.IsActive() && mPendingIsShow) mPending.push_back(std::move(complete));
    else if (complete) complete();
    return;
  }
  mShowed = true;
  gameObject()->SetActive(true);
  mSeq.Kill();
  releasePending();  // an opening that is overtaken still completes its caller's wait
  platform::RectTransform* l = leftRT.Get();
  platform::RectTransform* r = rightRT.Get();
  if (l) {
    l->SetAnchoredPosition({-minOpenedSize, l->sizeDelta().y});
    l->SetSizeDelta({minOpenedSize, l->sizeDelta().y});
  }
  if (r) {
    r->SetAnchoredPosition({minOpenedSize, r->sizeDelta().y});
    r->SetSizeDelta({minOpenedSize, r->sizeDelta().y});
  }
  mPendingIsShow = true;
  mPending.push_back(std::move(complete));
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  const float target = mSizeX;
  bool first = true;
  for (auto h : {leftRT, rightRT}) {
    if (!h) continue;
    auto move = tw.To<float>([h] { return h ? h->anchoredPosition().x : 0.f; },
                             [h](float x) { if (h) h->SetAnchoredX(x); }, 0.f, kCloseMoveSeconds)
                    .SetEase(Ease::Linear)
                    .SetLink(h.Get());
    auto size = tw.To<float>([h] { return h ? h->sizeDelta().x : 0.f; },
                             [h](float w) { if (h) h->SetSizeDelta({w, h->sizeDelta().y}); }, target,
                             kCloseSizeSeconds)
                    .SetEase(korvix::Access::PopEase())
                    .SetLink(h.Get());
    if (first) mSeq.Append(move);
    else mSeq.Join(move);
    mSeq.Join(size);
    first = false;
  }
  mSeq.SetLink(this).OnComplete([this] { finish(); });
  if (!l && !r) finish();
}

void BackCurtainAnimation::doHide(std::function<void()> complete) {
  if (!mShowed) {
    if (mSeq.IsActive() && !mPendingIsShow) mPending.push_back(std::move(complete));
    else if (complete) complete();
    return;
  }
  mShowed = false;
  mSeq.Kill();
  releasePending();  // a closing that is overtaken still completes its caller's wait
  mPendingIsShow = false;
  mPending.push_back(std::move(complete));
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  bool first = true;
  for (auto h : {leftRT, rightRT}) {
    if (!h) continue;
    const float x = h == leftRT ? -minOpenedSize : minOpenedSize;
    auto size = tw.To<float>([h] { return h ? h->sizeDelta().x : 0.f; },
                             [h](float w) { if (h) h->SetSizeDelta({w, h->sizeDelta().y}); }, minOpenedSize,
                             kOpenSeconds)
                    .SetEase(Ease::InCubic)
                    .SetLink(h.Get());
    auto move = tw.To<float>([h] { return h ? h->anchoredPosition().x : 0.f; },
                             [h](float v) { if (h) h->SetAnchoredX(v); }, x, kOpenSeconds)
                    .SetEase(Ease::InCubic)
                    .SetLink(h.Get());
    if (first) mSeq.Append(size);
    else mSeq.Join(size);
    mSeq.Join(move);
    first = false;
  }
  auto onDone = [this] {
    // Deactivating releases nothing twice: the callers are taken out first.
    auto pending = std::move(mPending);
    mPending.clear();
    gameObject()->SetActive(false);
    for (auto& fn : pending)
      if (fn) fn();
  };
  if (!leftRT && !rightRT) onDone();
  else mSeq.SetLink(this).OnComplete(onDone);
}

}  // namespace korvix::ui
