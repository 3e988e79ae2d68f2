/*
 * Runs a tree of game objects with components, and the world that owns its roots. Parents own
 * their children, and activation wakes and enables components, then queues them for Start.
 * RunUpdates starts what is queued before updating, RunLateUpdates makes a second pass, and
 * FlushDestroyed carries out the removals that Destroy put off. Component hooks may change the
 * tree while it is being walked, so the walks keep handles and test them again after a hook. World
 * poses are cached, marked out of date down the subtree by a change and recomputed when next read.
 */
#include "platform/Object.h"

#include <algorithm>
#include <functional>

#include "platform/App.h"
#include "platform/Log.h"

namespace platform {

// ---- Component --------------------------------------------------------------------------

Component::Component(const Component& other)
    : Lifetime(other), mWatchesPose(other.mWatchesPose), mEnabled(other.mEnabled) {}

Component::~Component() = default;

// Needs an owner that is in a world, as neither pointer is tested here. The task methods below
// check this before they call it.
App& Component::app() const { return mGameObject->world()->app(); }

void Component::SetEnabled(bool enabled) {
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  // The flag is already stored, so a component on an inactive object gets its hooks later, when
  // PropagateActive reaches it and AwakeAndEnable reads mEnabled.
  if (!mGameObject || !mGameObject->world() || !mGameObject->ActiveInHierarchy() || mDestroyed) return;
  if (enabled)
    mGameObject->world()->AwakeAndEnable(this);
  else
    mGameObject->world()->DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
  return mEnabled && !mDestroyed && mGameObject && mGameObject->ActiveInHierarchy();
}

TaskHandle Component::StartTask(Task task, std::string name) {
  if (!IsActiveAndEnabled()) {
    // The caller learns it from the handle: it has ended at once as NotStarted.
    Log::Warn(fmt::format("[Task] '{}' not started: its owner is inactive", name));
    return TaskHandle::NotStarted();
  }
  // The component is recorded as the owner, which is how DisableComponent can stop its tasks
  // through StopOwner.
  return app().tasks().Start(std::move(task), this, std::move(name));
}

void Component::StopTask(const std::string& name) {
  if (mGameObject && mGameObject->world()) app().tasks().StopOwnerNamed(this, name);
}

void Component::StopAllTasks() {
  if (mGameObject && mGameObject->world()) app().tasks().StopOwner(this);
}

bool Component::IsTaskRunning(const std::string& name) const {
  return mGameObject && mGameObject->world() && app().tasks().OwnerHasNamed(this, name);
}

// ---- GameObject -------------------------------------------------------------------------

GameObject::GameObject(std::string name) : mName(std::move(name)) {}

// The explicit clears fix the order of freeing: children first, then this object's own components.
GameObject::~GameObject() {
  MarkDead();
  mChildren.clear();
  mComponents.clear();
}

// One inactive ancestor is enough for false. An object without a world is inactive too, which
// keeps hooks from running on a clone that is still being built.
bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->mParent)
    if (!o->mActiveSelf) return false;
  return mWorld != nullptr;
}

void GameObject::SetActive(bool active) {
  if (mActiveSelf == active) return;
  // Only a change in the effective state runs hooks: below an inactive parent, both values are
  // false and just the flag changes.
  bool before = ActiveInHierarchy();
  mActiveSelf = active;
  bool after = ActiveInHierarchy();
  if (before != after) PropagateActive(after);
}

void GameObject::PropagateActive(bool nowActive) {
  if (!mWorld) return;
  // A hook may change the tree; walk by handles and re-check at every step.
  auto self = MakeHandle(this);
  if (nowActive != ActiveInHierarchy()) return;  // changed again by a hook meanwhile
  // The handles are copied out first because a hook that adds or removes components would
  // invalidate an iteration over mComponents.
  std::vector<Handle<Component>> comps;
  for (auto& c : mComponents) comps.push_back(MakeHandle(c.get()));
  for (auto& h : comps) {
    // Once self is gone, mWorld must not be read either, so both handles are tested.
    if (!h || !self) continue;
    if (nowActive)
      mWorld->AwakeAndEnable(h.Get());
    else
      mWorld->DisableComponent(h.Get());
  }
  if (!self) return;
  std::vector<Handle<GameObject>> kids;
  for (auto& ch : mChildren) kids.push_back(MakeHandle(ch.get()));
  // A child that is switched off itself was inactive before and stays so, and its subtree needs no
  // hooks. The parent test skips children that a hook has moved elsewhere.
  for (auto& k : kids)
    if (k && k->mActiveSelf && k->mParent == this) k->PropagateActive(nowActive);
}

// Goes down one level per path part: for "a/b" it finds child "a", then "b" below it. The first
// child with a matching name is taken at each level without trying later namesakes, and a part
// with no match gives null. Inactive objects are found; those waiting for destruction are not.
GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (auto& ch : cur->mChildren)
      if (ch->mName == part && !ch->mDestroyPending) {
        next = ch.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

int GameObject::SiblingIndex() const {
  const auto* list = mParent ? &mParent->mChildren : (mWorld ? &mWorld->mRoots : nullptr);
  if (!list) return -1;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto* list = mParent ? &mParent->mChildren : (mWorld ? &mWorld->mRoots : nullptr);
  if (!list) return;
  int cur = SiblingIndex();
  if (cur < 0) return;
  auto self = std::move((*list)[static_cast<size_t>(cur)]);
  list->erase(list->begin() + cur);
  // The range is taken after the erase, so index is the final position: moving A to 2 in [A, B, C]
  // clamps against size 2 and gives [B, C, A], as any larger index does.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

GameObject* GameObject::CreateChild(std::string name) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  raw->mParent = this;
  raw->mWorld = mWorld;
  mChildren.push_back(std::move(obj));
  return raw;
}

// Hands ownership of the subtree to the caller, who must store it again, as SetParent does, or let
// it be freed, as DestroyNow does. The world pointer stays set.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  auto* list = mParent ? &mParent->mChildren : (mWorld ? &mWorld->mRoots : nullptr);
  if (!list) return nullptr;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) {
      auto owned = std::move((*list)[i]);
      list->erase(list->begin() + static_cast<long>(i));
      mParent = nullptr;
      return owned;
    }
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
  if (newParent == mParent) return;
  // Moving an object below itself would make a cycle that owns itself, and walks up the parents
  // would never end.
  for (GameObject* p = newParent; p; p = p->mParent)
    if (p == this) {
      Log::Warn(fmt::format("[GameObject] cannot move '{}' under its own descendant", mName));
      return;
    }
  // A null parent makes the object a root of the world it is in. A new parent without a world
  // leaves everything unmoved.
  World* w = newParent ? newParent->mWorld : mWorld;
  if (!w) return;
  // Read before the detach, because afterwards these would be worked out from the new parent.
  Vec3 worldPos = Position();
  float worldRot = Rotation();
  Vec2 worldScale = LossyScale();
  bool before = ActiveInHierarchy();
  auto owned = DetachFromParent();
  if (!owned) return;
  mParent = newParent;
  if (newParent)
    newParent->mChildren.push_back(std::move(owned));
  else
    w->mRoots.push_back(std::move(owned));
  SetWorldRecursive(w);
  // Must come even when the local values stay the same: the setters below return early on equal
  // values, yet the world pose differs under the new parent.
  PoseChanged();
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec2 ps = newParent ? newParent->LossyScale() : Vec2{1, 1};
    // World scale 6 under a parent scale of 2 needs local scale 3. A parent scale of 0 has no
    // inverse, so the world value is used as it is.
    SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y});
  }
  bool after = ActiveInHierarchy();
  // Hooks run last, so they see the final parent and pose.
  if (before != after) PropagateActive(after);
}

void GameObject::SetWorldRecursive(World* w) {
  mWorld = w;
  for (auto& ch : mChildren) ch->SetWorldRecursive(w);
}

void GameObject::PoseChanged() {
  if (mPoseStale) return;  // and so is everything below
  // Set before the watchers are called, so one that reads the pose gets a fresh value. Until such
  // a read clears the flag, further changes don't call the watchers again.
  mPoseStale = true;
  if (mHasPoseWatcher)
    for (auto& c : mComponents)
      if (c->mWatchesPose && !c->mDestroyed) c->OnPoseChanged();
  for (auto& ch : mChildren) ch->PoseChanged();
}

// Marks the poses out of date even if t equals the current transform, unlike the single setters
// below.
void GameObject::SetLocalTransform(const Transform& t) {
  mTransform = t;
  PoseChanged();
}

// A setter that writes the value already there changes nothing, so layout code that sets the
// same place every frame does not put the subtree's poses out of date.
void GameObject::SetLocalPosition(Vec3 p) {
  if (p == mTransform.localPosition) return;
  mTransform.localPosition = p;
  PoseChanged();
}

void GameObject::SetLocalRotation(float degrees) {
  if (degrees == mTransform.localRotation) return;
  mTransform.localRotation = degrees;
  PoseChanged();
}

void GameObject::SetLocalScale(Vec2 s) {
  if (s == mTransform.localScale) return;
  mTransform.localScale = s;
  PoseChanged();
}

// The world pose from the parent's and the local transform: the same sums and products as
// applying each parent in turn from the root. The out-of-date part of the chain is brought up
// to date top-down without recursion (a long chain is done 64 at a time).
const GameObject::WorldPose& GameObject::CachedPose() const {
  if (!mPoseStale) return mWorldPose;
  const GameObject* chain[64];
  int n = 0;
  const GameObject* top = this;
  // Collects upwards as far as the first ancestor whose pose is current; that one is the starting
  // point for the rest.
  for (; top && top->mPoseStale && n < 64; top = top->mParent) chain[n++] = top;
  if (top && top->mPoseStale) top->CachedPose();  // deeper than 64: the rest above first
  // Runs from the topmost entry down, so each parent's mWorldPose is ready when its child reads it
  // directly.
  for (int i = n - 1; i >= 0; --i) {
    const GameObject* o = chain[i];
    const Transform& t = o->mTransform;
    if (!o->mParent) {
      o->mWorldPose = {t.localPosition, t.localRotation, t.localScale};
    } else {
      const WorldPose& w = o->mParent->mWorldPose;
      // Unturned parents are the common case: no sine and cosine for them (same result).
      const Vec2 scaled = t.localPosition.xy() * w.scale;
      // With a parent at {10, 0}, turned 90 degrees and scaled by {2, 2}, local {3, 0} is scaled
      // to {6, 0}, turned to about {0, 6} and lands at about {10, 6}.
      const Vec2 p = w.position.xy() + (w.rotation == 0 ? scaled : Rotate(scaled, w.rotation));
      // Rotations and z add up and scales multiply per axis, so z is not scaled and no skew is
      // represented.
      o->mWorldPose = {{p.x, p.y, w.position.z + t.localPosition.z}, w.rotation + t.localRotation, w.scale * t.localScale};
    }
    o->mPoseStale = false;
  }
  return mWorldPose;
}

Vec3 GameObject::Position() const { return CachedPose().position; }

void GameObject::SetPosition(Vec3 world) {
  if (!mParent) {
    SetLocalPosition(world);
    return;
  }
  // Undoes the parent's pose for x and y, while z is only an offset: world z 5 under a parent at z
  // 2 gives local z 3.
  Vec2 l = mParent->InverseTransformPoint(world.xy());
  SetLocalPosition({l.x, l.y, world.z - mParent->Position().z});
}

float GameObject::Rotation() const { return CachedPose().rotation; }

void GameObject::SetRotation(float worldDegrees) {
  // Under a parent turned 30 degrees, a world angle of 90 becomes local 60. Angles are not wrapped
  // to a range.
  SetLocalRotation(mParent ? worldDegrees - mParent->Rotation() : worldDegrees);
}

Vec2 GameObject::LossyScale() const { return CachedPose().scale; }

Vec2 GameObject::TransformPoint(Vec2 local) const { return CachedPose().TransformPoint(local); }

Vec2 GameObject::InverseTransformPoint(Vec2 world) const { return CachedPose().InverseTransformPoint(world); }

// Returns a copy, which keeps its values when the object moves later.
GameObject::WorldPose GameObject::Pose() const { return CachedPose(); }

Vec2 GameObject::WorldPose::TransformPoint(Vec2 local) const { return position.xy() + Rotate(local * scale, rotation); }

// Reverses TransformPoint step by step: position, then rotation, then scale. An axis with scale 0
// has no inverse and gives 0 instead of a division by zero.
Vec2 GameObject::WorldPose::InverseTransformPoint(Vec2 world) const {
  Vec2 v = Rotate(world - position.xy(), -rotation);
  return {scale.x != 0 ? v.x / scale.x : 0.f, scale.y != 0 ? v.y / scale.y : 0.f};
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner and list entry are set before AwakeAndEnable, which reads mGameObject and may run hooks
  // that look at the object. The component must not be null.
  raw->mGameObject = this;
  mHasPoseWatcher |= raw->mWatchesPose;
  mComponents.push_back(std::move(c));
  if (mWorld && ActiveInHierarchy()) mWorld->AwakeAndEnable(raw);
  return raw;
}

// ---- World ------------------------------------------------------------------------------

World::World(App& app) : mApp(app) {}

// Destroying components calls into the app's task list, so the App must outlive the world.
World::~World() { DestroyAll(); }

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  // The new object joins the parent's world through CreateChild, and that world is the one that
  // counts.
  if (parent) return parent->CreateChild(std::move(name));
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  raw->mWorld = this;
  mRoots.push_back(std::move(obj));
  return raw;
}

// Splits off the root's name and leaves the rest to GameObject::Find: "a/b/c" looks for root "a",
// then "b/c" below it. The first root with that name decides the result.
GameObject* World::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& r : mRoots)
    if (r->Name() == head && !r->mDestroyPending)
      return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

// Builds the copy without a world, so no hooks run yet. Each original object and component is
// mapped to its copy, and made lists the new components for the remapping in Instantiate.
std::unique_ptr<GameObject> World::CloneTree(const GameObject& src, CloneMap& map, std::vector<Component*>& made) {
  auto copy = std::make_unique<GameObject>(src.Name());
  copy->tag = src.tag;
  copy->layer = src.layer;
  copy->mTransform = src.mTransform;
  copy->mActiveSelf = src.mActiveSelf;
  map.Add(&src, copy.get(), copy->Token());
  for (auto& c : src.mComponents) {
    if (c->mDestroyed) continue;
    auto cc = c->Clone();
    // Set directly, not through AttachComponent, because the tree is not ready for hooks.
    cc->mGameObject = copy.get();
    copy->mHasPoseWatcher |= cc->mWatchesPose;
    map.Add(c.get(), cc.get(), cc->Token());
    made.push_back(cc.get());
    copy->mComponents.push_back(std::move(cc));
  }
  for (auto& ch : src.mChildren) {
    if (ch->mDestroyPending) continue;
    auto kid = CloneTree(*ch, map, made);
    kid->mParent = copy.get();
    copy->mChildren.push_back(std::move(kid));
  }
  return copy;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
  CloneMap map;
  std::vector<Component*> made;
  auto copy = CloneTree(original, map, made);
  // Waits until the whole tree is cloned, since a component may refer to an object that is copied
  // after it.
  for (Component* c : made) c->RemapReferences(map);
  GameObject* raw = copy.get();
  if (parent) {
    raw->mParent = parent;
    parent->mChildren.push_back(std::move(copy));
  } else {
    mRoots.push_back(std::move(copy));
  }
  // The copy is linked in and given its world before any hook runs. The parent must belong to this
  // world, because the whole copy is assigned to it.
  raw->SetWorldRecursive(this);
  if (raw->ActiveInHierarchy()) raw->PropagateActive(true);
  return raw;
}

// Brings a component up as far as its state allows. Awake runs once, even for a disabled
// component; OnEnable runs again after each DisableComponent.
void World::AwakeAndEnable(Component* c) {
  if (!c || c->mDestroyed) return;
  auto h = MakeHandle(c);
  if (!c->mAwoken) {
    // Set before the call, so a hook that leads back here does not run Awake twice. The handle
    // test after it covers a hook that frees the component.
    c->mAwoken = true;
    c->Awake();
    if (!h) return;
  }
  if (c->mEnabled && !c->mEnabledCalled && c->mGameObject->ActiveInHierarchy() && !c->mDestroyed) {
    c->mEnabledCalled = true;
    c->OnEnable();
    if (!h) return;
  }
  // A component may be queued more than once, as RunStarts skips those already started. One that
  // is disabled is dropped there and queued again when it is enabled.
  if (!c->mStarted) mPendingComponents.push_back(h);
}

void World::DisableComponent(Component* c) {
  // Acts only if OnEnable was called, which keeps the two hooks paired.
  if (!c || !c->mEnabledCalled) return;
  c->mEnabledCalled = false;
  mApp.tasks().StopOwner(c);
  c->OnDisable();
}

void World::RunStarts() {
  // Start runs once, before the first update, for components that are active and enabled.
  while (!mPendingComponents.empty()) {
    // The queue is moved out because Start may queue more components; the outer loop goes on until
    // none are left.
    auto batch = std::move(mPendingComponents);
    mPendingComponents.clear();
    for (auto& h : batch) {
      Component* c = h.Get();
      if (!c || c->mStarted || c->mDestroyed || !c->mEnabledCalled) continue;
      c->mStarted = true;
      c->Start();
    }
  }
}

// Lists enabled, started components in tree order: an object's own before those of its children.
// An inactive object cuts off its whole branch.
void World::CollectComponents(std::vector<Handle<Component>>& out) const {
  std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
    if (!o.mActiveSelf) return;
    for (auto& c : o.mComponents)
      if (c->mEnabledCalled && c->mStarted) out.emplace_back(c.get(), c->Token());
    for (auto& ch : o.mChildren) walk(*ch);
  };
  for (auto& r : mRoots) walk(*r);
}

void World::RunUpdates() {
  RunStarts();
  // RunLateUpdates fills the same scratch list, so neither method may be called from within an
  // Update or LateUpdate.
  mScratch.clear();
  CollectComponents(mScratch);
  for (auto& h : mScratch) {
    Component* c = h.Get();
    // Tested again because an earlier Update in this pass may have disabled or destroyed it.
    // Components added during the pass wait for the next RunStarts.
    if (c && c->mEnabledCalled && !c->mDestroyed) c->Update();
  }
}

void World::RunLateUpdates() {
  mScratch.clear();
  CollectComponents(mScratch);
  for (auto& h : mScratch) {
    Component* c = h.Get();
    if (c && c->mEnabledCalled && !c->mDestroyed) c->LateUpdate();
  }
  mScratch.clear();
}

void World::Destroy(GameObject* obj) {
  if (!obj || obj->mDestroyPending) return;
  // Hides the object from Find at once and prevents a second queueing; its components go on
  // updating until FlushDestroyed.
  obj->mDestroyPending = true;
  mPendingObjects.push_back(MakeHandle(obj));
}

void World::Destroy(Component* c) {
  if (!c || c->mDestroyed) return;
  // The component is not marked here, so it may be queued twice; the second entry is then skipped
  // in FlushDestroyed or DestroyComponentNow.
  mDeferredComponentKills.push_back(MakeHandle(c));
}

void World::DestroyComponentNow(Component* c) {
  if (!c || c->mDestroyed) return;
  auto h = MakeHandle(c);
  DisableComponent(c);
  if (!h) return;
  c->mDestroyed = true;
  // DisableComponent stopped the tasks before OnDisable ran, so this catches any that OnDisable
  // started. With mDestroyed set, StartTask refuses new ones.
  mApp.tasks().StopOwner(c);
  if (c->mAwoken) c->OnDestroy();
  if (!h) return;
  GameObject* o = c->mGameObject;
  // Looked up only now, because the hooks may have shifted the list. The erase frees the
  // component.
  auto it = std::find_if(o->mComponents.begin(), o->mComponents.end(), [c](auto& p) { return p.get() == c; });
  if (it != o->mComponents.end()) o->mComponents.erase(it);
}

void World::DestroyImmediate(Component* c) { DestroyComponentNow(c); }

void GameObject::DestroyNow() {
  auto self = MakeHandle(this);
  // Disable everything below (children first), then run the destroy hooks, then free.
  std::function<void(GameObject*)> disable = [&](GameObject* o) {
    std::vector<Handle<GameObject>> kids;
    for (auto& ch : o->mChildren) kids.push_back(MakeHandle(ch.get()));
    for (auto& k : kids)
      if (k) disable(k.Get());
    // Uses an index and reads the size each time, since OnDisable may change the list.
    for (size_t i = 0; i < o->mComponents.size(); ++i) {
      Component* c = o->mComponents[i].get();
      if (o->mWorld) o->mWorld->DisableComponent(c);
    }
  };
  std::function<void(GameObject*)> destroyHooks = [&](GameObject* o) {
    std::vector<Handle<GameObject>> kids;
    for (auto& ch : o->mChildren) kids.push_back(MakeHandle(ch.get()));
    for (auto& k : kids)
      if (k) destroyHooks(k.Get());
    for (size_t i = 0; i < o->mComponents.size(); ++i) {
      Component* c = o->mComponents[i].get();
      if (c->mDestroyed) continue;
      c->mDestroyed = true;
      if (o->mWorld) o->mWorld->mApp.tasks().StopOwner(c);
      if (c->mAwoken) c->OnDestroy();
    }
  };
  // Also set for objects that were never queued, so Find skips this one while its hooks run.
  mDestroyPending = true;
  disable(this);
  if (!self) return;
  destroyHooks(this);
  if (!self) return;
  // When owned is released, this object itself is deleted, so no member may be used after this
  // point.
  auto owned = DetachFromParent();
  // owned goes out of scope here: the subtree and its components are freed.
}

void World::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  // A destroy hook may ask for the same object again; the flag turns that call into a no-op.
  if (obj->mDestroying) return;
  obj->mDestroying = true;
  obj->DestroyNow();
}

void World::FlushDestroyed() {
  // Hooks may queue further removals, so it repeats until both queues are empty. Components go
  // before objects in each round.
  while (!mPendingObjects.empty() || !mDeferredComponentKills.empty()) {
    auto comps = std::move(mDeferredComponentKills);
    mDeferredComponentKills.clear();
    for (auto& h : comps)
      if (h) DestroyComponentNow(h.Get());
    auto objs = std::move(mPendingObjects);
    mPendingObjects.clear();
    for (auto& h : objs)
      if (h) DestroyImmediate(h.Get());
  }
}

void World::DestroyAll() {
  while (!mRoots.empty()) DestroyImmediate(mRoots.back().get());
  // Cleared after the roots are gone, since the hooks may have added entries meanwhile.
  mPendingObjects.clear();
  mDeferredComponentKills.clear();
  mPendingComponents.clear();
}

void World::RegisterAs(const std::type_info& kind, Component* c) {
  if (!c) return;
  // Registering the same component again moves its entry to the end and adds no duplicate.
  auto& list = mRegistry[std::type_index(kind)];
  // Drop entries of components destroyed without being unregistered (moved away, then freed).
  std::erase_if(list, [c](const Handle<Component>& h) { return !h || h.Raw() == c; });
  list.push_back(MakeHandle(c));
}

void World::UnregisterAs(const std::type_info& kind, Component* c) {
  auto it = mRegistry.find(std::type_index(kind));
  if (it == mRegistry.end()) return;
  auto& list = it->second;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Raw() == c) {
      // Filling the gap with the last entry avoids shifting the rest, so the registry does not
      // keep its order.
      list[i] = std::move(list.back());
      list.pop_back();
      return;
    }
}

namespace {
// The object's ancestors from its root down to itself.
void RootPath(const GameObject* o, std::vector<const GameObject*>& out) {
  out.clear();
  for (; o; o = o->Parent()) out.push_back(o);
  std::reverse(out.begin(), out.end());
}
size_t IndexIn(const std::vector<std::unique_ptr<GameObject>>& list, const GameObject* o) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == o) return i;
  // An object that is not in the list sorts after all that are.
  return list.size();
}
}  // namespace

// Orders components as CollectComponents visits them. Null, equal or unrelated inputs give false.
bool World::TreeOrderLess(const Component* a, const Component* b) {
  if (!a || !b || a == b) return false;
  const GameObject* oa = a->gameObject();
  const GameObject* ob = b->gameObject();
  if (!oa || !ob) return false;
  if (oa == ob) {
    for (auto& c : oa->mComponents) {
      if (c.get() == a) return true;
      if (c.get() == b) return false;
    }
    return false;
  }
  // The first difference between the two root paths decides. For [R, A, X] and [R, B] that is A
  // against B at index 1, and their places among R's children give the order.
  std::vector<const GameObject*> pa, pb;
  RootPath(oa, pa);
  RootPath(ob, pb);
  size_t n = std::min(pa.size(), pb.size()), i = 0;
  while (i < n && pa[i] == pb[i]) ++i;
  if (i == pa.size()) return true;   // a's object is an ancestor of b's: its components come first
  if (i == pb.size()) return false;  // and the other way round
  const GameObject* x = pa[i];
  const GameObject* y = pb[i];
  if (i == 0) {  // different roots
    World* w = x->mWorld;
    if (!w || w != y->mWorld) return false;
    return IndexIn(w->mRoots, x) < IndexIn(w->mRoots, y);
  }
  const auto& siblings = pa[i - 1]->mChildren;
  return IndexIn(siblings, x) < IndexIn(siblings, y);
}

// Counts inactive objects and those waiting for destruction too.
size_t World::ObjectCount() const {
  std::function<size_t(const GameObject&)> count = [&](const GameObject& o) {
    size_t n = 1;
    for (auto& ch : o.Children()) n += count(*ch);
    return n;
  };
  size_t n = 0;
  for (auto& r : mRoots) n += count(*r);
  return n;
}

}  // namespace platform
