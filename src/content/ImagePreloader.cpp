/*
 * Animates four dots with one looping sequence. StartAnim collects the dots, puts them in their
 * places and builds the sequence from position, scale and fade tweens; at the end of each cycle
 * PlaceDots puts them back before the next. The position and fade tweens reach their dots through
 * handles, so they do nothing to one that has gone.
 */
#include "content/ImagePreloader.h"

#include "platform/App.h"

namespace korvix {

using platform::Ease;

void ImagePreloader::Start() {
  if (isAutoPlay) StartAnim();
}

// Stops the sequence first, then whatever else still runs on each surviving dot's image, transform
// or object.
void ImagePreloader::OnDestroy() {
  mAnim.Kill();
  auto& tw = app().tweens();
  for (auto& d : dotsTr)
    if (auto* img = d.Get()) {
      tw.KillAll(img);
      if (auto* rt = img->gameObject()->GetComponent<platform::RectTransform>()) tw.KillAll(rt);
      tw.KillAll(img->gameObject());
    }
}

void ImagePreloader::PlaceDots() {
  for (size_t i = 0; i < dotsTr.size() && i < 4; ++i)
    if (auto* img = dotsTr[i].Get())
      if (auto* rt = img->gameObject()->GetComponent<platform::RectTransform>())
        rt->SetAnchoredPosition({kPositions[i], rt->anchoredPosition().y});
}

void ImagePreloader::StartAnim() {
  // Comes before the checks, so a restart never runs two sequences at once, and a failed one
  // leaves none running.
  mAnim.Kill();
  if (dotsTr.size() < 4) return;
  std::vector<platform::Image*> dots;
  std::vector<platform::RectTransform*> rts;
  for (size_t i = 0; i < 4; ++i) {
    platform::Image* img = dotsTr[i].Get();
    platform::RectTransform* rt = img ? img->gameObject()->GetComponent<platform::RectTransform>() : nullptr;
    if (!img || !rt) return;  // a dot is gone: nothing to animate
    dots.push_back(img);
    rts.push_back(rt);
  }
  PlaceDots();
  platform::Image* last = dots[3];
  // A run stopped halfway can leave this dot small and faint, so it is put back to full size and
  // colour.
  last->gameObject()->SetLocalScale({1, 1});
  last->color = platform::Color::White();

  auto& tw = app().tweens();
  // Only x is animated: y is read afresh at each step and written back unchanged.
  auto moveX = [&tw](platform::RectTransform* rt, float to) {
    platform::Handle<platform::RectTransform> h = platform::MakeHandle(rt);
    return tw
        .To<float>([h] { return h ? h->anchoredPosition().x : 0.f; },
                   [h](float x) {
                     if (h) h->SetAnchoredPosition({x, h->anchoredPosition().y});
                   },
                   to, kCycleSeconds)
        .SetEase(Ease::Linear)
        .SetLink(rt);
  };
  auto fade = [&tw](platform::Image* img, float to, float seconds) {
    platform::Handle<platform::Image> h = platform::MakeHandle(img);
    return tw
        .To<float>([h] { return h ? h->color.a : 0.f; },
                   [h](float a) {
                     if (h) h->color.a = a;
                   },
                   to, seconds)
        .SetLink(img);
  };
  // In 0.8 s the last dot goes from 24 to -24 while the others each move 16 to the right. It
  // shrinks to 0.7 and fades to half by 0.2 s, holds until 0.6 s, is full size at 0.7 s and opaque
  // at 0.8 s, just as the cycle ends.
  mAnim = tw.CreateSequence();
  mAnim.Insert(0, moveX(rts[3], kPositions[0]))
      .Insert(0, moveX(rts[0], kPositions[1]))
      .Insert(0, moveX(rts[1], kPositions[2]))
      .Insert(0, moveX(rts[2], kPositions[3]))
      .Insert(0, tw.Scale(last->gameObject(), 0.7f, 0.2f))
      .Insert(0, fade(last, 0.5f, 0.2f))
      .Insert(0.6f, tw.Scale(last->gameObject(), 1.f, 0.1f))
      .Insert(0.6f, fade(last, 1.f, 0.2f))
      .SetLoops(-1)
      .SetLink(this)
      .OnStepComplete([this] { PlaceDots(); });
}

void ImagePreloader::StopAnim() { mAnim.Kill(); }

}  // namespace korvix
