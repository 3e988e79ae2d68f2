#pragma once
// The object tree: GameObjects (name, active flag, parent/children, transform) carrying
// Components with the lifecycle awake, enable, start, update, late update, disable, destroy.
//
// Ownership: a World owns its root objects, an object owns its children and its components.
// Destroy() is deferred to the end of the frame; DestroyImmediate() acts at once. Code that
// keeps a reference across frames holds a Handle, which reads as empty once the target is gone.
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Task.h"

namespace platform {

class App;
class World;
class GameObject;
class Component;

// Maps originals to their copies while an object tree is instantiated, so that copied
// components can point their handles at the copies of objects inside the copied tree.
class CloneMap {
 public:
  void Add(const void* original, void* copy, std::shared_ptr<const LifeToken> token) {
    mMap[original] = {copy, std::move(token)};
  }
  // Handles that point inside the copied tree are redirected to the copy; others stay.
  template <class T>
  void Remap(Handle<T>& h) const {
    if (!h.Raw()) return;
    auto it = mMap.find(static_cast<const void*>(h.Raw()));
    if (it == mMap.end()) return;
    h = Handle<T>(static_cast<T*>(it->second.ptr), it->second.token);
  }
  template <class T>
  void Remap(std::vector<Handle<T>>& hs) const {
    for (auto& h : hs) Remap(h);
  }

 private:
  struct Target {
    void* ptr;
    std::shared_ptr<const LifeToken> token;
  };
  std::unordered_map<const void*, Target> mMap;
};

class Component : public Lifetime {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject* gameObject() const { return mGameObject; }
  App& app() const;

  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Timed tasks owned by this component. The task runs at once up to its first wait; it is
  // stopped when the component is disabled, its object deactivated, or either destroyed. On an
  // inactive component nothing starts: the handle reads Started() false and its Ended() has
  // fired with NotStarted, so the caller can go on (a warning is logged).
  TaskHandle StartTask(Task task, std::string name = {});
  void StopTask(const std::string& name);
  void StopAllTasks();
  bool IsTaskRunning(const std::string& name) const;

  // Deep copy used by Instantiate. Components derive from ComponentT<Self> to get it.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Called on each copy after a whole tree has been copied.
  virtual void RemapReferences(const CloneMap&) {}
  virtual const char* TypeName() const { return typeid(*this).name(); }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Called when the world pose of this component's object may have changed (its own transform,
  // an ancestor's, or its parent), for components that asked with WatchPose(). It comes once
  // per change after the pose was last read and must not change the tree: note it, act later.
  virtual void OnPoseChanged() {}

 protected:
  // Asks for OnPoseChanged (call from the constructor; copies keep it).
  void WatchPose() { mWatchesPose = true; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* mGameObject = nullptr;
  bool mWatchesPose = false;
  bool mEnabled = true;
  bool mAwoken = false;
  bool mStarted = false;
  bool mEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool mDestroyed = false;
};

// CRTP helper giving a component its Clone().
template <class Self, class Base = Component>
class ComponentT : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

struct Transform {
  Vec3 localPosition{};
  float localRotation = 0;  // degrees, counter-clockwise
  Vec2 localScale{1, 1};
};

class GameObject : public Lifetime {
 public:
  explicit GameObject(std::string name = "GameObject");
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  std::string tag;
  int layer = 0;

  // Active flags: activeSelf is this object's own; active in hierarchy needs every ancestor
  // active too (and the object to be in a world).
  bool ActiveSelf() const { return mActiveSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  World* world() const { return mWorld; }
  GameObject* Parent() const { return mParent; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return mChildren; }
  size_t ChildCount() const { return mChildren.size(); }
  GameObject* Child(size_t i) const { return i < mChildren.size() ? mChildren[i].get() : nullptr; }
  // Direct child by name, or a path "a/b/c".
  GameObject* Find(const std::string& path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  // Creates a child at once (usable right away; it first updates next frame).
  GameObject* CreateChild(std::string name);
  // Moves this object under newParent (nullptr = world root). Keeps the world position when
  // keepWorld is true.
  void SetParent(GameObject* newParent, bool keepWorld = false);

  // Transform. Every change goes through these setters: the world pose is kept from one
  // read to the next and worked out again only after this object or an ancestor moved.
  const Transform& LocalTransform() const { return mTransform; }
  void SetLocalTransform(const Transform& t);
  Vec3 LocalPosition() const { return mTransform.localPosition; }
  void SetLocalPosition(Vec3 p);
  float LocalRotation() const { return mTransform.localRotation; }
  void SetLocalRotation(float degrees);
  Vec2 LocalScale() const { return mTransform.localScale; }
  void SetLocalScale(Vec2 s);
  Vec3 Position() const;  // world position
  void SetPosition(Vec3 world);
  float Rotation() const;  // world rotation, degrees
  void SetRotation(float worldDegrees);
  Vec2 LossyScale() const;
  // Local point -> world point and back.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  // World position, rotation and scale computed in one walk, for code that maps several
  // points of one object (the same results as the single-point calls above).
  struct WorldPose {
    Vec3 position;
    float rotation = 0;  // degrees
    Vec2 scale{1, 1};
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;
  };
  WorldPose Pose() const;

  // Components.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : mComponents)
      if (!c->mDestroyed)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : mComponents)
      if (!c->mDestroyed)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || ActiveInHierarchy())
      if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : mChildren)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->mParent)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

  bool IsDestroyPending() const { return mDestroyPending; }

 private:
  friend class World;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : mChildren) ch->CollectInChildren<T>(out, includeInactive);
  }
  void SetWorldRecursive(World* w);
  // Runs enable/disable hooks after the hierarchy's active state changed.
  void PropagateActive(bool nowActive);
  void DestroyNow();
  std::unique_ptr<GameObject> DetachFromParent();
  // Marks the world pose of this object and of everything below it as out of date, telling
  // the components that watch it. An object already out of date has its whole subtree out of
  // date too (reading a pose brings its ancestors up to date first), so the walk stops there.
  void PoseChanged();
  const WorldPose& CachedPose() const;

  std::string mName;
  bool mActiveSelf = true;
  bool mDestroyPending = false;
  bool mDestroying = false;
  World* mWorld = nullptr;
  GameObject* mParent = nullptr;
  std::vector<std::unique_ptr<GameObject>> mChildren;
  std::vector<std::unique_ptr<Component>> mComponents;
  Transform mTransform;
  mutable WorldPose mWorldPose;
  mutable bool mPoseStale = true;
  bool mHasPoseWatcher = false;  // some component asked for OnPoseChanged
};

// Holds the root objects of the running scene and drives their lifecycle.
class World {
 public:
  explicit World(App& app);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  App& app() const { return mApp; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return mRoots; }
  // Root by name, or a path "root/child".
  GameObject* Find(const std::string& path) const;

  // Deep copy of original (its components and children), placed under parent (nullptr = root).
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);

  // Deferred destruction at the end of the frame; DestroyImmediate acts at once.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);
  void DestroyImmediate(Component* c);
  void DestroyAll();

  // Frame phases, called by App.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void FlushDestroyed();

  // Every component of the world in tree order (for render passes and queries).
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : mRoots) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  size_t ObjectCount() const;

  // Components of one kind that list themselves while enabled (Register in OnEnable,
  // Unregister in OnDisable), so that per-frame queries need not walk the tree. The list is
  // in no particular order; sort with TreeOrderLess where tree order matters. Entries whose
  // component was destroyed or moved to another world are skipped.
  template <class T>
  void Register(T* c) {
    RegisterAs(typeid(T), c);
  }
  template <class T>
  void Unregister(T* c) {
    UnregisterAs(typeid(T), c);
  }
  template <class T, class F>
  void ForEachRegistered(F&& fn) const {
    auto it = mRegistry.find(std::type_index(typeid(T)));
    if (it == mRegistry.end()) return;
    for (const auto& h : it->second)
      if (Component* c = h.Get())
        if (c->mGameObject && c->mGameObject->mWorld == this) fn(static_cast<T*>(c));
  }
  // True when a comes before b in tree order: depth-first, an object's components (in their
  // order) before its children's. False for the same component or when either is detached.
  static bool TreeOrderLess(const Component* a, const Component* b);

  // Per-world data of a library above this one: one T per world, made on first use, gone with
  // the world (after its objects).
  template <class T>
  T& Extension() {
    auto& slot = mExtensions[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  friend class GameObject;
  friend class Component;
  void RegisterAs(const std::type_info& kind, Component* c);
  void UnregisterAs(const std::type_info& kind, Component* c);
  void CollectComponents(std::vector<Handle<Component>>& out) const;
  void AwakeAndEnable(Component* c);
  void DisableComponent(Component* c);
  void DestroyComponentNow(Component* c);
  static std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map, std::vector<Component*>& made);

  App& mApp;
  std::vector<std::unique_ptr<GameObject>> mRoots;
  std::vector<Handle<GameObject>> mPendingObjects;
  std::vector<Handle<Component>> mPendingComponents;
  std::vector<Handle<Component>> mDeferredComponentKills;
  std::vector<Handle<Component>> mScratch;
  std::unordered_map<std::type_index, std::vector<Handle<Component>>> mRegistry;
  std::unordered_map<std::type_index, std::shared_ptr<void>> mExtensions;
};

}  // namespace platform
