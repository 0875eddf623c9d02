#pragma once
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class DrawList;

/// The part of a component that a DrawList keeps: where it sits in the list.
template <class T>
class DrawListEntry {
 protected:
  void Enlist(DrawList<T>& list) {
    if (!list_) list.Add(static_cast<T&>(*this));
  }
  void Unlist() {
    if (list_) list_->Remove(static_cast<T&>(*this));
  }

 private:
  friend class DrawList<T>;
  DrawList<T>* list_ = nullptr;
  int index_ = -1;
};

/// The enabled components of one kind, added and removed in constant time.
template <class T>
class DrawList {
 public:
  void Add(T& item) {
    DrawListEntry<T>& entry = item;
    entry.index_ = static_cast<int>(items_.size());
    entry.list_ = this;
    items_.push_back(&item);
    ++revision_;
  }
  /// The order of the others may change.
  void Remove(T& item) {
    DrawListEntry<T>& entry = item;
    if (entry.list_ != this || entry.index_ < 0) return;
    items_[entry.index_] = items_.back();
    static_cast<DrawListEntry<T>&>(*items_[entry.index_]).index_ = entry.index_;
    items_.pop_back();
    entry.index_ = -1;
    entry.list_ = nullptr;
    ++revision_;
  }
  const std::vector<T*>& Enabled() const { return items_; }
  /// Changes with every add and remove: a copy made at one revision holds while it stays.
  uint64_t Revision() const { return revision_; }

 private:
  std::vector<T*> items_;
  uint64_t revision_ = 0;
};

}  // namespace engine
