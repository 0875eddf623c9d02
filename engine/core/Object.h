#pragma once
#include <cstdint>
#include <memory>

namespace engine {

/// Base of scene objects and components: an id and a life flag that checked references watch.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t InstanceId() const { return id_; }
  /// False once the engine has destroyed the object: at the end of the frame of Destroy, or at once.
  bool IsAlive() const { return *life_; }

 protected:
  void MarkDead() { *life_ = false; }

 private:
  template <class T>
  friend class Ref;
  uint64_t id_;
  std::shared_ptr<bool> life_;
};

/// A reference that notices when its target has been destroyed; hold it across frames instead of a raw pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) : target_(target), life_(target ? target->life_ : nullptr) {}  // NOLINT: implicit by design

  /// The target, or null when it was never set or has been destroyed.
  T* Get() const { return life_ && *life_ ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* target_ = nullptr;
  std::shared_ptr<bool> life_;
};

}  // namespace engine
