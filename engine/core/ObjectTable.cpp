/*
 * Hands out slots whose generation goes up on removal, so entries made earlier stop matching.
 * Whole tables are recycled through one process-wide list; its mutex covers Acquire and Release,
 * not Add and Remove.
 */
#include "engine/core/ObjectTable.h"

#include <cassert>
#include <memory>
#include <mutex>

namespace engine {
namespace {
struct Recycled {
  std::mutex lock;
  std::vector<std::unique_ptr<ObjectTable>> all;
  std::vector<ObjectTable*> idle;
};

Recycled& Tables() {
  static Recycled tables;
  return tables;
}
}  // namespace

ObjectTable& ObjectTable::Acquire() {
  Recycled& tables = Tables();
  const std::lock_guard<std::mutex> hold(tables.lock);
  if (!tables.idle.empty()) {
    ObjectTable* table = tables.idle.back();
    tables.idle.pop_back();
    return *table;
  }
  tables.all.push_back(std::unique_ptr<ObjectTable>(new ObjectTable()));
  return *tables.all.back();
}

void ObjectTable::Release(ObjectTable& table) {
  assert(table.LiveCount() == 0 && "an engine's objects go before its table");
  Recycled& tables = Tables();
  const std::lock_guard<std::mutex> hold(tables.lock);
  // The table keeps its generations while idle, so its next engine continues from them.
  tables.idle.push_back(&table);
}

ObjectTable::Entry ObjectTable::Add() {
  if (free_.empty()) {
    generations_.push_back(0);
    return {static_cast<uint32_t>(generations_.size() - 1), 0};
  }
  const uint32_t slot = free_.back();
  free_.pop_back();
  return {slot, generations_[slot]};
}

void ObjectTable::Remove(uint32_t slot) {
  // If slot 3 was handed out as {3, 0}, the next Add to reuse it returns {3, 1}.
  ++generations_[slot];
  free_.push_back(slot);
}

}  // namespace engine
