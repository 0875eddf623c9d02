/*
 * Takes and gives back an object's table slot; repeating either step in a row does nothing.
 */
#include "engine/core/Object.h"

namespace engine {

Object::~Object() { MarkDead(); }

void Object::TakeSlot(ObjectTable& table, uint64_t id) {
  if (table_) return;
  table_ = &table;
  entry_ = table.Add();
  id_ = id;
}

void Object::MarkDead() {
  if (!table_) return;
  table_->Remove(entry_.slot);
  table_ = nullptr;
}

}  // namespace engine
