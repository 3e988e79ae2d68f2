/*
 * Plays a short animation that moves and fades a signed number, then switches its own object off.
 * Both public calls go through play, which starts afresh when an animation is still running.
 */
#include "screens/IncrementAnim.h"

#include <string>

#include "platform/App.h"

namespace korvix::ui {

using platform::Ease;

void IncrementAnim::Awake() {
  mRt = platform::MakeHandle(gameObject()->GetComponent<platform::RectTransform>());
  if (!counterText) counterText = platform::MakeHandle(gameObject()->GetComponent<platform::Text>());
}

void IncrementAnim::IncreaseAnim(int32_t val) { play(true, val); }
void IncrementAnim::DecreaseAnim(int32_t val) { play(false, val); }

void IncrementAnim::play(bool plus, int32_t val) {
  mSeq.Kill();
  // Activation comes before mRt and counterText are read: an object that starts inactive wakes
  // here, and Awake fills them.
  gameObject()->SetActive(true);
  if (mRt) mRt->SetAnchoredPosition(startAnimPos);
  platform::Text* t = counterText.Get();
  if (t) {
    // The whole colour is assigned, so the alpha that the last fade took to 0 is back at 1 with
    // the default colours.
    t->color = plus ? plusColor : minusColor;
    t->SetText((plus ? "+" : "-") + std::to_string(val));
  }
  auto& tw = app().tweens();
  auto rt = mRt;
  auto text = counterText;
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<platform::Vec2>([rt] { return rt ? rt->anchoredPosition() : platform::Vec2{}; },
                                    [rt](platform::Vec2 p) { if (rt) rt->SetAnchoredPosition(p); }, endAnimPos,
                                    kSeconds)
                  .SetEase(Ease::OutSine));
  // InQuart keeps the number readable for longer: halfway through, alpha has lost 0.5^4 and is
  // still about 0.94, while the move is 71 % done.
  mSeq.Join(tw.To<float>([text] { return text ? text->Alpha() : 0.f; },
                         [text](float a) { if (text) text->SetAlpha(a); }, 0.f, kSeconds)
                .SetEase(Ease::InQuart));
  platform::Handle<IncrementAnim> self = platform::MakeHandle(this);
  mSeq.SetLink(this).OnComplete([self] {
    if (self) self->gameObject()->SetActive(false);
  });
}

}  // namespace korvix::ui
