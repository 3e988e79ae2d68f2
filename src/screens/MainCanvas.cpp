/*
 * Answers size queries about the main canvas from handles cached when it wakes, giving 0 while the
 * handle a query needs is empty.
 */
#include "screens/MainCanvas.h"

namespace korvix::ui {
namespace {
MainCanvas* s_instance = nullptr;
}

MainCanvas* MainCanvas::Instance() { return s_instance; }

void MainCanvas::Awake() {
  s_instance = this;
  rectTr = platform::MakeHandle(gameObject()->GetComponent<platform::RectTransform>());
  curScaler = platform::MakeHandle(gameObject()->GetComponent<platform::Canvas>());
}

void MainCanvas::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

float MainCanvas::Width() const { return curScaler ? curScaler->referenceResolution.x : 0.f; }
float MainCanvas::Height() const { return curScaler ? curScaler->referenceResolution.y : 0.f; }

// A root canvas reports its own size; a nested one, or a missing canvas, falls back to the
// rectangle's width.
float MainCanvas::RectWidth() const {
  if (curScaler && curScaler->IsRootCanvas()) return curScaler->Size().x;
  return rectTr ? rectTr->Width() : 0.f;
}

float MainCanvas::RectHeight() const {
  if (curScaler && curScaler->IsRootCanvas()) return curScaler->Size().y;
  return rectTr ? rectTr->Height() : 0.f;
}

}  // namespace korvix::ui
