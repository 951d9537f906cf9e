#pragma once
// A record member that another thread reads while the GUI thread writes it.
//
// The value is a std::atomic, so every read and write of it is whole; the
// record around it stays a value: copied, assigned and compared member by
// member as before.  A member reads as its value and takes a value by
// assignment, so code that uses the record needs no change.  A copy of a
// record is not one atomic snapshot: each member is read on its own.
#include <atomic>

template <typename T>
class AtomicField {
  static_assert(std::atomic<T>::is_always_lock_free, "an AtomicField must not take a lock");

 public:
  AtomicField() noexcept : value_(T{}) {}
  explicit AtomicField(T value) noexcept : value_(value) {}
  AtomicField(const AtomicField& other) noexcept : value_(other.load()) {}
  AtomicField& operator=(const AtomicField& other) noexcept {
    store(other.load());
    return *this;
  }
  AtomicField& operator=(T value) noexcept {
    store(value);
    return *this;
  }

  operator T() const noexcept { return load(); }
  T load() const noexcept { return value_.load(); }
  void store(T value) noexcept { value_.store(value); }

  bool operator==(const AtomicField& other) const noexcept { return load() == other.load(); }

 private:
  std::atomic<T> value_;
};
