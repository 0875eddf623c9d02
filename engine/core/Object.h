#pragma once
#include <cstdint>

#include "engine/core/ObjectTable.h"

namespace engine {

/// Base of scene objects and components: an id and a slot in the engine's object table, which
/// checked references compare against.
class Object {
 public:
  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique within its engine; 0 until the object joins one (a component: when it is added).
  uint64_t InstanceId() const { return id_; }
  /// True from joining an engine until the engine destroys it (at the end of the frame of Destroy, or at once).
  bool IsAlive() const { return table_ != nullptr; }

 protected:
  void TakeSlot(ObjectTable& table, uint64_t id);
  void MarkDead();

 private:
  template <class T>
  friend class Ref;
  ObjectTable* table_ = nullptr;
  ObjectTable::Entry entry_{};
  uint64_t id_ = 0;
};

/// A reference that notices when its target has been destroyed; hold it across frames instead of a raw pointer.
/// Copying it is copying four words; checking it compares the slot's generation.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) {  // NOLINT: implicit by design
    if (target && target->table_) {
      target_ = target;
      table_ = target->table_;
      entry_ = target->entry_;
    }
  }

  /// The target, or null when it was never set or has been destroyed.
  T* Get() const { return table_ && table_->Generation(entry_.slot) == entry_.generation ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* target_ = nullptr;
  const ObjectTable* table_ = nullptr;
  ObjectTable::Entry entry_{};
};

}  // namespace engine
