#pragma once
// A window the program keeps one of and builds when it is first used, not
// at start-up: it reads like the plain pointer it replaces (`if (Form)`,
// `Form->Show()`, `Form = &own` in a test), and the first such use builds
// the window through the builder its owner installed.  Without a builder
// (before the owner installed it, after the owner cleared it) it is the
// pointer it was given, or null.
#include <functional>
#include <utility>

template <class T>
class LazyWidget {
 public:
  LazyWidget() = default;
  LazyWidget(const LazyWidget&) = delete;
  LazyWidget& operator=(const LazyWidget&) = delete;

  // The window itself (a test's own, or null when it is gone).
  LazyWidget& operator=(T* widget) {
    widget_ = widget;
    return *this;
  }

  // How to build the window on first use; an empty builder leaves it unbuilt.
  void SetBuilder(std::function<T*()> builder) { builder_ = std::move(builder); }

  // The window, built now when it was not yet.
  T* Get() {
    if (!widget_ && builder_) {
      // Cleared first: a window is built once, even when building reads it.
      const std::function<T*()> build = std::exchange(builder_, {});
      widget_ = build();
    }
    return widget_;
  }
  operator T*() { return Get(); }
  T* operator->() { return Get(); }

  // The window when it was built, without building it.
  T* Built() const { return widget_; }

 private:
  T* widget_ = nullptr;
  std::function<T*()> builder_;
};
