#pragma once
// The one place that names the coroutine header, so that a toolchain with only
// <experimental/coroutine> needs a change here alone.
#include <coroutine>

namespace platform {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform
