/*
 * Sizes and places elements in rows and columns, from the top of a tree downwards. RunLayout makes
 * one full pass for widths and then one for heights; in each pass an object's controllers run
 * before its children are visited, so a child already has the size its parent gave it. Wanted
 * sizes travel the other way: a group asks the layout functions about its children, and these ask
 * nested groups in turn. ApplyLayout then divides the group's inner space and Place writes the
 * results into the child's rectangle.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Graphic.h"

namespace platform {

namespace {

void RunAxis(GameObject* o, RectAxis axis) {
  if (!o->ActiveSelf()) return;
  std::vector<ILayoutController*> self, groups;  // usually empty: no allocation
  for (auto& up : o->Components()) {
    if (!up->IsEnabled()) continue;
    if (auto* l = dynamic_cast<ILayoutController*>(up.get())) (l->IsSelfController() ? self : groups).push_back(l);
  }
  // Controllers of the object's own size go first, because a group on the same object divides the
  // size they set.
  for (auto* l : self) l->ApplyLayout(axis);
  for (auto* l : groups) l->ApplyLayout(axis);
  for (size_t i = 0; i < o->ChildCount(); ++i) RunAxis(o->Child(i), axis);
}

float Along(Vec2 v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }

const LayoutElement* ElementOf(const RectTransform* rt) {
  auto* e = rt->gameObject()->GetComponent<LayoutElement>();
  return e && e->IsEnabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const RectTransform* rt) {
  for (auto* g : rt->gameObject()->GetComponents<LayoutGroup>())
    if (g->IsEnabled()) return g;
  return nullptr;
}

float Sane(float v) { return std::isfinite(v) ? v : 0.f; }

}  // namespace

void RunLayout(GameObject* root) {
  if (!root) return;
  RunAxis(root, RectAxis::Horizontal);
  RunAxis(root, RectAxis::Vertical);
}

namespace layout {

float MinSize(const RectTransform* rt, RectAxis axis) {
  if (!rt || !rt->gameObject()) return 0;
  if (auto* e = ElementOf(rt)) {
    float v = axis == RectAxis::Horizontal ? e->minWidth : e->minHeight;
    // A negative setting means unset and falls through to the group below; an infinite one counts
    // as 0.
    if (v >= 0) return Sane(v);
  }
  float v = 0;
  if (auto* g = GroupOf(rt)) v = std::max(v, g->GroupSize(axis, false));
  return v;
}

float PreferredSize(const RectTransform* rt, RectAxis axis) {
  if (!rt || !rt->gameObject()) return 0;
  if (auto* e = ElementOf(rt)) {
    float v = axis == RectAxis::Horizontal ? e->preferredWidth : e->preferredHeight;
    if (v >= 0) return std::max(Sane(v), MinSize(rt, axis));
  }
  float v = 0;
  if (auto* g = GroupOf(rt)) v = std::max(v, g->GroupSize(axis, true));
  for (auto* gr : rt->gameObject()->GetComponents<Graphic>())
    if (gr->IsEnabled()) v = std::max(v, Sane(Along(gr->PreferredSize(), axis)));
  return std::max(v, MinSize(rt, axis));
}

float FlexibleSize(const RectTransform* rt, RectAxis axis) {
  if (!rt || !rt->gameObject()) return 0;
  if (auto* e = ElementOf(rt)) {
    float v = axis == RectAxis::Horizontal ? e->flexibleWidth : e->flexibleHeight;
    if (v >= 0) return Sane(v);
  }
  if (auto* g = GroupOf(rt)) return g->GroupFlexible(axis);
  return 0;
}

}  // namespace layout

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (size_t i = 0; i < gameObject()->ChildCount(); ++i) {
    GameObject* c = gameObject()->Child(i);
    // Children awaiting destruction are left out so that their place closes at once.
    if (!c->ActiveSelf() || c->IsDestroyPending()) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* e = c->GetComponent<LayoutElement>(); e && e->IsEnabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  if (reverseArrangement) std::reverse(out.begin(), out.end());
  return out;
}

void LayoutGroup::ChildSizes(RectTransform* c, RectAxis axis, float& min, float& pref, float& flex) const {
  if (Controls(axis)) {
    min = layout::MinSize(c, axis);
    pref = layout::PreferredSize(c, axis);
    flex = layout::FlexibleSize(c, axis);
  } else {
    // The group may not resize this child, so its current size is both minimum and preferred and
    // it cannot be squeezed.
    min = pref = Along(c->Size(), axis);
    flex = 0;
  }
  // Expansion gives each child a weight of at least 1, even one that asked for none.
  if (Expands(axis)) flex = std::max(flex, 1.f);
}

float LayoutGroup::GroupSize(RectAxis axis, bool preferred) const {
  // True when the axis is the one the children are lined up on: their sizes add up there, while
  // across it the largest one counts.
  bool main = (axis == RectAxis::Vertical) == Vertical();
  float pad = axis == RectAxis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
  auto kids = LayoutChildren();
  float total = 0;
  for (auto* c : kids) {
    float mn, pf, fl;
    ChildSizes(c, axis, mn, pf, fl);
    float v = preferred ? pf : mn;
    total = main ? total + v : std::max(total, v);
  }
  if (main && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
  return pad + total;
}

float LayoutGroup::GroupFlexible(RectAxis axis) const {
  float f = 0;
  for (auto* c : LayoutChildren()) {
    float mn, pf, fl;
    ChildSizes(c, axis, mn, pf, fl);
    f = std::max(f, fl);
  }
  return f;
}

float LayoutGroup::AlignmentOn(RectAxis axis) const {
  // A value of 5 gives 5 % 3 = 2, so 1.0 (right), and 5 / 3 = 1, so 0.5 (middle).
  int a = static_cast<int>(childAlignment);
  // Horizontal: left, centre, right; vertical, counted from the top: upper, middle, lower.
  return axis == RectAxis::Horizontal ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

void LayoutGroup::Place(RectTransform* c, RectAxis axis, float pos, float size, bool setSize) const {
  // pos is the distance of the child's leading edge from the group's left (or top) edge. The
  // values are written as they are; the canvas places every element once the layout is done.
  // With equal anchors the size is all in sizeDelta (a child keeps its size when the group
  // does not control it). The group owns the child's position: a direct move is overridden.
  (void)setSize;
  // The anchored position refers to the pivot: a child 100 wide at pos 10 with pivot 0.5 gets x =
  // 60. Vertically y points up from the top edge, so a height of 40 at pos 10 gives -10 - 20 =
  // -30.
  if (axis == RectAxis::Horizontal) {
    c->mAnchorMin.x = c->mAnchorMax.x = 0;
    c->mSizeDelta.x = size;
    c->mAnchoredPosition.x = pos + size * c->mPivot.x;
  } else {
    c->mAnchorMin.y = c->mAnchorMax.y = 1;
    c->mSizeDelta.y = size;
    c->mAnchoredPosition.y = -pos - size * (1 - c->mPivot.y);
  }
  c->mWritten = false;
}

void LayoutGroup::ApplyLayout(RectAxis axis) {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  bool main = (axis == RectAxis::Vertical) == Vertical();
  float lead = axis == RectAxis::Horizontal ? padding.left : padding.top;
  float pad = axis == RectAxis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
  float inner = Along(rt->Size(), axis) - pad;
  float align = AlignmentOn(axis);
  bool control = Controls(axis);

  if (!main) {
    for (auto* c : kids) {
      float mn, pf, fl;
      ChildSizes(c, axis, mn, pf, fl);
      float actual = Along(c->Size(), axis);
      // A flexible child fills the inner space; others keep their preferred size within it. A
      // minimum of 250 in a space of 200 stays 250 and overflows; the inner maximum keeps the
      // clamp's upper bound from falling below its lower one.
      float required = fl > 0 ? std::max(inner, mn) : std::clamp(pf, mn, std::max(mn, inner));
      if (!control) required = fl > 0 ? std::max(inner, actual) : actual;
      float start = lead + (inner - required) * align;
      if (control)
        Place(c, axis, start, required, true);
      else
        Place(c, axis, start + (required - actual) * align, actual, false);
    }
    return;
  }

  std::vector<float> mins, prefs, flexes;
  float totalMin = 0, totalPref = 0, totalFlex = 0;
  for (auto* c : kids) {
    float mn, pf, fl;
    ChildSizes(c, axis, mn, pf, fl);
    mins.push_back(mn);
    prefs.push_back(pf);
    flexes.push_back(fl);
    totalMin += mn;
    totalPref += pf;
    totalFlex += fl;
  }
  float gaps = spacing * static_cast<float>(kids.size() - 1);
  totalMin += gaps;
  totalPref += gaps;
  // Short of room: between minimum and preferred sizes; with room to spare: the flexible
  // children share it, or the whole row shifts by the alignment when none is flexible.
  float t = 1;
  // With a total minimum of 100, a total preferred size of 200 and 150 inside, t is 0.5, so a
  // child ranging from 40 to 100 gets 70. Equal totals are caught first, as they would divide by
  // zero; below the total minimum t stays 0 and the row overflows.
  if (inner < totalPref) t = totalPref > totalMin ? Clamp01((inner - totalMin) / (totalPref - totalMin)) : 0.f;
  float extra = std::max(0.f, inner - totalPref);
  float pos = lead;
  if (totalFlex <= 0) pos += extra * align;
  for (size_t i = 0; i < kids.size(); ++i) {
    float slot = Lerp(mins[i], prefs[i], t);
    // Spare room of 60 with weights 1 and 2 is split into 20 and 40.
    if (totalFlex > 0) slot += extra * flexes[i] / totalFlex;
    if (control) {
      Place(kids[i], axis, pos, slot, true);
    } else {
      float actual = Along(kids[i]->Size(), axis);
      // An uncontrolled child keeps its size and is aligned inside its slot, which is larger than
      // the child only when it is flexible.
      Place(kids[i], axis, pos + (slot - actual) * align, actual, false);
    }
    pos += slot + spacing;
  }
}

void ContentSizeFitter::ApplyLayout(RectAxis axis) {
  FitMode fit = axis == RectAxis::Horizontal ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  float size = fit == FitMode::MinSize ? layout::MinSize(rt, axis) : layout::PreferredSize(rt, axis);
  // Differences within the tolerance count as rounding noise and are not written back.
  if (std::fabs(Along(rt->Size(), axis) - size) > 1e-4f) rt->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace platform
