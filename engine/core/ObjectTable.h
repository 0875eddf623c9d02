#pragma once
// The engine's table of live objects and components, which checked references are compared against.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// One slot per live object. A slot's generation moves on when its object goes, so a reference
/// made earlier no longer matches. Tables are recycled, never freed: a reference kept past its
/// engine still reads a valid slot, whose generation has moved on.
class ObjectTable {
 public:
  struct Entry {
    uint32_t slot;
    uint32_t generation;
  };

  /// A table for a new engine: a recycled one when there is one.
  static ObjectTable& Acquire();
  /// Hands back an engine's table once every object in it is gone.
  static void Release(ObjectTable& table);

  Entry Add();
  void Remove(uint32_t slot);
  uint32_t Generation(uint32_t slot) const { return generations_[slot]; }
  std::size_t LiveCount() const { return generations_.size() - free_.size(); }

 private:
  ObjectTable() = default;
  std::vector<uint32_t> generations_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
