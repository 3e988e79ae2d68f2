#include "platform/Holds.h"

#include <algorithm>

#include "platform/Log.h"

namespace platform {

namespace {
std::string List(const detail::HoldsCore& c) {
  if (c.entries.empty()) return c.what + ": free";
  std::string s = c.what + ": held by ";
  for (size_t i = 0; i < c.entries.size(); ++i) {
    if (i) s += ", ";
    s += c.entries[i].who;
  }
  return s;
}
}  // namespace

Hold& Hold::operator=(Hold&& o) noexcept {
  if (this != &o) {
    Release();
    mCore = std::move(o.mCore);
    mId = o.mId;
    o.mId = 0;
  }
  return *this;
}

void Hold::Release() {
  if (mId == 0) return;
  const uint64_t id = mId;
  mId = 0;
  auto core = mCore.lock();
  mCore.reset();
  if (!core) return;
  auto it = std::find_if(core->entries.begin(), core->entries.end(), [id](const auto& e) { return e.id == id; });
  if (it == core->entries.end()) return;  // cleared meanwhile
  const std::string who = it->who;
  core->entries.erase(it);
  Log::Debug("[Holds] " + who + " lets go; " + List(*core));
}

bool Hold::Active() const {
  if (mId == 0) return false;
  auto core = mCore.lock();
  if (!core) return false;
  return std::any_of(core->entries.begin(), core->entries.end(), [this](const auto& e) { return e.id == mId; });
}

Holds::Holds(std::string what) : mCore(std::make_shared<detail::HoldsCore>()) { mCore->what = std::move(what); }

Hold Holds::Take(std::string who) {
  const uint64_t id = mCore->nextId++;
  mCore->entries.push_back({id, std::move(who)});
  Log::Debug("[Holds] " + mCore->entries.back().who + " holds; " + List(*mCore));
  return Hold(mCore, id);
}

std::vector<std::string> Holds::Holders() const {
  std::vector<std::string> out;
  for (auto& e : mCore->entries) out.push_back(e.who);
  return out;
}

std::string Holds::Describe() const { return List(*mCore); }

void Holds::Clear(const std::string& why) {
  if (mCore->entries.empty()) return;
  Log::Info("[Holds] " + List(*mCore) + "; all let go (" + why + ")");
  mCore->entries.clear();
}

}  // namespace platform
