#pragma once
// The one place that names the coroutine header: the browser build's C++ library (libc++ 13)
// has the coroutine types only in <experimental/coroutine>, under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace platform {
namespace coro = std::experimental;
}
#endif

namespace platform {
using coro::coroutine_handle;
using coro::noop_coroutine;
using coro::suspend_always;
using coro::suspend_never;
}  // namespace platform
