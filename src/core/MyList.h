#pragma once
// TMyList<T>: the owning list of the workstation's own data.  It keeps its
// own copies of its items in insertion order; a pointer handed out by
// GetItems or GetLast stays valid until that item is deleted or the list is
// cleared or destroyed (adding, inserting or deleting other items never
// moves an item).
//
// Items live in blocks of storage owned by the list, many items to a block,
// so that a capture of many points costs a few allocations instead of one
// per point.  While the items lie one after the other in one block (a list
// filled by appending after a Reserve, such as a capture read from a file)
// the list needs no index of pointers; the first insertion, deletion or
// append elsewhere builds one.  Items never move; a block is freed when its
// last item goes, and the slots of items deleted from a block that still
// holds others stay unused until then (a block holds at most kBlockBytes of
// items unless Reserve asked for more).
//
// The list has no locking of its own: lists shared between threads are
// guarded by their users (see the capture lists in core/LiveAcquisition.h).
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// One allocation shared by the first blocks of several lists that are
// filled together (the captures of a sample read from a file): the lists
// take their pieces with TMyList::ReserveFrom, and the allocation is freed
// when its creator and every block taken from it are done with it.
class TMyListStorage {
 public:
  // Room for `bytes` in all (a sum of TMyList<T>::StorageFor).  The creator
  // holds one use, given up by Release.
  static TMyListStorage* Create(size_t bytes) {
    bytes = Rounded(bytes);
    void* raw = ::operator new(kHeader + bytes, std::align_val_t(kAlignment));
    return ::new (raw) TMyListStorage(bytes);
  }
  // `bytes` rounded up to the alignment of every piece.
  static constexpr size_t Rounded(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }
  // An aligned piece of `bytes` with a use of its own; null when it does not fit.
  void* Take(size_t bytes) {
    bytes = Rounded(bytes);
    if (bytes > size_ - used_) return nullptr;
    void* piece = reinterpret_cast<std::byte*>(this) + kHeader + used_;
    used_ += bytes;
    users_.fetch_add(1, std::memory_order_relaxed);
    return piece;
  }
  // Gives up one use; the last frees the storage.
  void Release() {
    if (users_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~TMyListStorage();
      ::operator delete(static_cast<void*>(this), std::align_val_t(kAlignment));
    }
  }

  static constexpr size_t kAlignment = alignof(std::max_align_t);

 private:
  explicit TMyListStorage(size_t size) : size_(size) {}
  static constexpr size_t kHeader = 64;  // this object, rounded up to the alignment

  std::atomic<int> users_{1};
  size_t size_;
  size_t used_ = 0;
};
static_assert(sizeof(TMyListStorage) <= 64 && 64 % TMyListStorage::kAlignment == 0);

template <typename T>
class TMyList {
 public:
  TMyList() = default;
  // A copy holds copies of every item (used when a capture is handed to a
  // list of captures by value).
  TMyList(const TMyList& other) {
    try {
      Reserve(other.Count());
      for (int i = 0; i < other.FCount; ++i) Add(*other.At(i));
    } catch (...) {
      Clear();
      throw;
    }
  }
  TMyList(TMyList&& other) noexcept { swap(other); }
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
      swap(other);
    }
    return *this;
  }
  virtual ~TMyList() { Clear(); }

  void swap(TMyList& other) noexcept {
    std::swap(FIndex, other.FIndex);
    std::swap(FRun, other.FRun);
    std::swap(FCount, other.FCount);
    std::swap(FCapacity, other.FCapacity);
    std::swap(FTail, other.FTail);
  }

  int Count() const { return FCount; }

  // The stored item at `index`; null when index < 0 or index >= Count.
  T* GetItems(int index) {
    if (index < 0 || index >= FCount) return nullptr;
    return At(index);
  }
  const T* GetItems(int index) const {
    if (index < 0 || index >= FCount) return nullptr;
    return At(index);
  }

  // The last item; null when the list is empty.
  T* GetLast() { return GetItems(FCount - 1); }
  const T* GetLast() const { return GetItems(FCount - 1); }

  // Index of the item stored at `item` (identity, not equal contents); -1
  // when no item of the list is stored there.
  int IndexOf(const T* item) const {
    if (!item) return -1;
    for (int i = 0; i < FCount; ++i)
      if (At(i) == item) return i;
    return -1;
  }

  // Makes room for `count` more items in one block, so that a list whose
  // size is known (a capture read from a file) is allocated once.
  void Reserve(int count) {
    if (count <= 0) return;
    if (FIndex) EnsureIndex(FCount + count);
    if (Room() >= count) return;
    if (FIndex == nullptr && FCount > 0) EnsureIndex(FCount + count);  // the run cannot go on
    NewBlock(count);
  }

  // The piece of a TMyListStorage that ReserveFrom takes for `count` items.
  static size_t StorageFor(int count) {
    return count > 0 ? TMyListStorage::Rounded(BlockBytes(count)) : 0;
  }
  // Reserve for an empty list, taking the block from `storage` when it has
  // room (otherwise a block of its own).
  void ReserveFrom(TMyListStorage& storage, int count) {
    static_assert(kAlignment <= TMyListStorage::kAlignment, "over-aligned items need blocks of their own");
    if (count <= 0 || FCount != 0 || Room() >= count) return Reserve(count);
    void* piece = storage.Take(StorageFor(count));
    if (piece == nullptr) return Reserve(count);
    NewBlock(count, piece, &storage);
  }

  // Appends a copy of `item`; returns its index (the old Count).
  int Add(const T& item) { return Append(item); }
  // Appends `item`, taking over its contents (a capture's points move into
  // the list without being copied).
  int Add(T&& item) { return Append(std::move(item)); }

  // Appends `count` items, item i being `make(i)`, in one block.  When a
  // `make` throws, the items made before it stay in the list.
  template <typename Make>
  void AddMany(int count, Make&& make) {
    if (count <= 0) return;
    Reserve(count);
    T* room = Items(FTail) + FTail->used;
    if (FIndex == nullptr && FCount > 0 && room != FRun + FCount) EnsureIndex(FCount + count);
    if (FIndex == nullptr && FCount == 0) FRun = room;
    int made = 0;
    try {
      for (; made < count; ++made) {
        T* item = ::new (static_cast<void*>(room + made)) T(make(made));
        if (FIndex) FIndex[FCount + made] = item;
      }
    } catch (...) {
      Commit(made);
      throw;
    }
    Commit(count);
  }

  // Inserts a copy before the item at `index` so that the copy gets that
  // index; index == Count appends.  Any other index throws std::out_of_range
  // and leaves the list unchanged.
  void Insert(const T& item, int index) {
    if (index < 0 || index > FCount)
      throw std::out_of_range("TMyList::Insert: list index out of bounds");
    if (index == FCount) {
      Append(item);
      return;
    }
    EnsureIndex(FCount + 1);
    T* stored = Construct(item);
    std::memmove(FIndex + index + 1, FIndex + index, static_cast<size_t>(FCount - index) * sizeof(T*));
    FIndex[index] = stored;
    ++FCount;
  }

  // Frees and removes the item at `index`; later items move down by one.  An
  // index outside 0..Count-1 does nothing.
  void Delete(int index) {
    if (index < 0 || index >= FCount) return;
    T* item = At(index);
    // Take the item out first so that its destructor never sees the list in
    // a half-changed state.  Without an index only the last item leaves
    // without building one.
    if (FIndex == nullptr && index != FCount - 1) EnsureIndex(FCount);
    if (FIndex)
      std::memmove(FIndex + index, FIndex + index + 1, static_cast<size_t>(FCount - index - 1) * sizeof(T*));
    --FCount;
    Destroy(item);
  }

  // Frees every item, from index 0 upwards, and empties the list.
  void Clear() {
    T** index = std::exchange(FIndex, nullptr);
    T* run = std::exchange(FRun, nullptr);
    const int count = std::exchange(FCount, 0);
    Block* block = std::exchange(FTail, nullptr);
    FCapacity = 0;
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int i = 0; i < count; ++i) (index ? index[i] : run + i)->~T();
    ::operator delete(static_cast<void*>(index));
    while (block) {
      Block* previous = block->previous;
      Release(block);
      block = previous;
    }
  }

 private:
  static constexpr size_t kBlockBytes = 16 * 1024;
  static constexpr int kMaxBlockItems = sizeof(T) >= kBlockBytes ? 1 : static_cast<int>(kBlockBytes / sizeof(T));

  // A block is one allocation: this header, then room for `capacity` items.
  struct Block {
    Block* previous;
    TMyListStorage* storage;  // the allocation it is a piece of, or null: its own
    int capacity;
    int used;  // slots handed out, from the front
    int live;  // items not yet destroyed
  };
  static constexpr size_t kAlignment = alignof(T) > alignof(Block) ? alignof(T) : alignof(Block);
  static constexpr size_t kItemsOffset = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* Items(Block* block) {
    return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(block) + kItemsOffset);
  }
  static bool Holds(Block* block, const T* item) {
    const std::less<const T*> before;
    return !before(item, Items(block)) && before(item, Items(block) + block->used);
  }
  static void Release(Block* block) {
    if (block->storage) block->storage->Release();
    else ::operator delete(static_cast<void*>(block), std::align_val_t(kAlignment));
  }

  static size_t BlockBytes(int capacity) { return kItemsOffset + static_cast<size_t>(capacity) * sizeof(T); }
  T* At(int index) const { return FIndex ? FIndex[index] : FRun + index; }
  // Free slots at the end of the tail block.
  int Room() const { return FTail ? FTail->capacity - FTail->used : 0; }

  // A new tail block for `capacity` items: its own allocation, or `raw`, a
  // piece of `storage`.
  void NewBlock(int capacity, void* raw = nullptr, TMyListStorage* storage = nullptr) {
    if (raw == nullptr) raw = ::operator new(BlockBytes(capacity), std::align_val_t(kAlignment));
    // An emptied tail is of no more use.
    Block* keep = FTail;
    if (FTail && FTail->live == 0) {
      keep = FTail->previous;
      Release(FTail);
    }
    FTail = ::new (raw) Block{keep, storage, capacity, 0, 0};
  }

  // An index of pointers with room for `count` items, built from the run
  // when there is none yet.
  void EnsureIndex(int count) {
    if (FIndex && count <= FCapacity) return;
    int capacity = FCapacity < 4 ? 4 : 2 * FCapacity;
    if (capacity < count) capacity = count;
    T** fresh = static_cast<T**>(::operator new(static_cast<size_t>(capacity) * sizeof(T*)));
    if (FIndex) {
      if (FCount > 0) std::memcpy(fresh, FIndex, static_cast<size_t>(FCount) * sizeof(T*));
      ::operator delete(static_cast<void*>(FIndex));
    } else {
      for (int i = 0; i < FCount; ++i) fresh[i] = FRun + i;
    }
    FIndex = fresh;
    FCapacity = capacity;
  }

  // Builds an item in the next free slot; the list of items is unchanged.
  template <typename U>
  T* Construct(U&& item) {
    if (Room() == 0) {
      // Blocks grow with the list, up to kMaxBlockItems.
      int capacity = FCount < 4 ? 4 : FCount;
      if (capacity > kMaxBlockItems) capacity = kMaxBlockItems;
      NewBlock(capacity);
    }
    T* slot = Items(FTail) + FTail->used;
    ::new (static_cast<void*>(slot)) T(std::forward<U>(item));
    ++FTail->used;
    ++FTail->live;
    return slot;
  }

  template <typename U>
  int Append(U&& item) {
    if (FIndex == nullptr && FCount > 0 && (Room() == 0 || Items(FTail) + FTail->used != FRun + FCount))
      EnsureIndex(FCount + 1);  // the next slot does not continue the run
    if (FIndex) EnsureIndex(FCount + 1);
    T* stored = Construct(std::forward<U>(item));
    if (FIndex) FIndex[FCount] = stored;
    else if (FCount == 0) FRun = stored;
    return FCount++;
  }

  // `made` items were built at the end of the tail block (and the index).
  void Commit(int made) {
    FTail->used += made;
    FTail->live += made;
    FCount += made;
  }

  // Destroys an item that is no longer counted and frees its block when it
  // was the block's last.
  void Destroy(T* item) {
    Block* next = nullptr;
    Block* block = FTail;
    while (block && !Holds(block, item)) {
      next = block;
      block = block->previous;
    }
    item->~T();
    if (block == nullptr) return;  // not reached: every item lives in a block
    --block->live;
    if (block == FTail && item == Items(block) + block->used - 1) --block->used;  // the slot is reused
    if (block->live == 0) {
      if (block == FTail) {
        block->used = 0;
      } else {
        next->previous = block->previous;
        Release(block);
      }
    }
  }

  T** FIndex = nullptr;  // the items in order; null while they are the run
  T* FRun = nullptr;     // without an index: the first of FCount items in a row
  int FCount = 0;
  int FCapacity = 0;     // of FIndex
  Block* FTail = nullptr;  // the block being filled; earlier ones through `previous`
};
