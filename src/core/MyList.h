#pragma once
// TMyList<T>: the owning list of the workstation's own data.  It keeps heap
// copies of its items in insertion order; a pointer handed out by GetItems or
// GetLast stays valid until that item is deleted or the list is cleared or
// destroyed (adding, inserting or deleting other items never moves an item).
//
// The list has no locking of its own: lists shared between threads are
// guarded by their users (see LiveListsMutex in core/Globals.h).
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename T>
class TMyList {
 public:
  TMyList() = default;
  // A copy holds copies of every item (used when a capture is handed to a
  // list of captures by value).
  TMyList(const TMyList& other) {
    FList.reserve(other.FList.size());
    for (const auto& item : other.FList)
      FList.push_back(item ? std::make_unique<T>(*item) : nullptr);
  }
  TMyList(TMyList&& other) noexcept = default;
  TMyList& operator=(const TMyList& other) {
    if (this != &other) {
      TMyList copy(other);
      swap(copy);
    }
    return *this;
  }
  TMyList& operator=(TMyList&& other) noexcept {
    if (this != &other) {
      Clear();
      FList = std::move(other.FList);
    }
    return *this;
  }
  virtual ~TMyList() { Clear(); }

  void swap(TMyList& other) noexcept { FList.swap(other.FList); }

  int Count() const { return static_cast<int>(FList.size()); }

  // The stored item at `index`; null when index < 0 or index >= Count.
  T* GetItems(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return FList[static_cast<size_t>(index)].get();
  }
  const T* GetItems(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FList[static_cast<size_t>(index)].get();
  }

  // The last item; null when the list is empty.
  T* GetLast() { return GetItems(Count() - 1); }
  const T* GetLast() const { return GetItems(Count() - 1); }

  // Index of the item stored at `item` (identity, not equal contents); -1
  // when no item of the list is stored there.
  int IndexOf(const T* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < FList.size(); ++i)
      if (FList[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  // Appends a heap copy of `item`; returns its index (the old Count).
  int Add(const T& item) {
    auto copy = std::make_unique<T>(item);
    FList.push_back(std::move(copy));
    return Count() - 1;
  }
  // Appends `item`, taking over its contents (a capture's points move into
  // the list without being copied).
  int Add(T&& item) {
    auto moved = std::make_unique<T>(std::move(item));
    FList.push_back(std::move(moved));
    return Count() - 1;
  }

  // Inserts a heap copy before the item at `index` so that the copy gets that
  // index; index == Count appends.  Any other index throws std::out_of_range
  // and leaves the list unchanged.
  void Insert(const T& item, int index) {
    if (index < 0 || index > Count())
      throw std::out_of_range("TMyList::Insert: list index out of bounds");
    auto copy = std::make_unique<T>(item);
    FList.insert(FList.begin() + index, std::move(copy));
  }

  // Frees and removes the item at `index`; later items move down by one.  An
  // index outside 0..Count-1 does nothing.
  void Delete(int index) {
    if (index < 0 || index >= Count()) return;
    // Take the item out first so that its destructor never sees the list in
    // a half-changed state.
    std::unique_ptr<T> item = std::move(FList[static_cast<size_t>(index)]);
    FList.erase(FList.begin() + index);
    item.reset();
  }

  // Frees every item, from index 0 upwards, and empties the list.
  void Clear() {
    std::vector<std::unique_ptr<T>> items;
    items.swap(FList);
    for (auto& item : items) item.reset();
  }

 private:
  std::vector<std::unique_ptr<T>> FList;
};
