#include "containers/tw_cont.h"

#include <limits>
#include <new>

TWOWAYLL::TWOWAYLL() : num(0), current(nullptr) {}

TWOWAYLL::~TWOWAYLL() {
  // Qualified calls: in a destructor the list's own versions are meant, and
  // removing the last node each time destroys from the last to the first.
  DYNSTRUCT* node = TWOWAYLL::settoend();
  while (node != nullptr) node = TWOWAYLL::deleteitem(node);
}

DYNSTRUCT* TWOWAYLL::newdynstruct(ANYOBJECT* obj, DYNSTRUCT* prev) {
  auto* node = new (std::nothrow) DYNSTRUCT;
  if (node == nullptr) return nullptr;
  node->prev = prev;
  node->obj = obj;
  node->next = nullptr;
  return node;
}

DYNSTRUCT* TWOWAYLL::removedynstruct(DYNSTRUCT* node) {
  if (node == nullptr) return nullptr;
  DYNSTRUCT* prev = node->prev;
  DYNSTRUCT* next = node->next;
  if (prev != nullptr) prev->next = next;
  if (next != nullptr) next->prev = prev;
  delete node->obj;
  delete node;
  return next != nullptr ? next : prev;
}

DYNSTRUCT* TWOWAYLL::insertdynstruct(ANYOBJECT* obj, DYNSTRUCT* at, std::int16_t before) {
  if (at == nullptr) return newdynstruct(obj, nullptr);

  if (before == 0) {
    DYNSTRUCT* node = newdynstruct(obj, at);
    if (node == nullptr) return nullptr;
    node->next = at->next;
    if (at->next != nullptr) at->next->prev = node;
    at->next = node;
    return node;
  }

  if (at->prev != nullptr && at->next != nullptr) {
    // Step back to the node before at and insert after it.
    moveup();
    return insertdynstruct(obj, current, 0);
  }

  DYNSTRUCT* prev = at->prev;
  DYNSTRUCT* node = newdynstruct(obj, prev);
  if (node == nullptr) return nullptr;
  node->next = at;
  if (prev != nullptr) prev->next = node;
  at->prev = node;
  return node;
}

DYNSTRUCT* TWOWAYLL::insertitem(ANYOBJECT* obj, std::int16_t before) {
  // The count is 16 bits wide: a list that holds as many nodes as it can
  // count takes no more, as if no node could be had.
  if (num == std::numeric_limits<std::int16_t>::max()) return nullptr;
  DYNSTRUCT* node = insertdynstruct(obj, current, before);
  if (node != nullptr) {
    current = node;
    ++num;
  }
  return node;
}

DYNSTRUCT* TWOWAYLL::deleteitem(DYNSTRUCT* node) {
  if (node == nullptr) return nullptr;
  current = removedynstruct(node);
  --num;
  return current;
}

DYNSTRUCT* TWOWAYLL::getcurrentpos() { return current; }

void TWOWAYLL::setbypointer(DYNSTRUCT* node) { current = node; }

DYNSTRUCT* TWOWAYLL::moveup() {
  if (current == nullptr || current->prev == nullptr) return nullptr;
  current = current->prev;
  return current;
}

DYNSTRUCT* TWOWAYLL::movedown() {
  if (current == nullptr || current->next == nullptr) return nullptr;
  current = current->next;
  return current;
}

DYNSTRUCT* TWOWAYLL::settostart() {
  while (moveup() != nullptr) {
  }
  return current;
}

DYNSTRUCT* TWOWAYLL::settoend() {
  while (movedown() != nullptr) {
  }
  return current;
}

ANYOBJECT* TWOWAYLL::returnobj() { return current != nullptr ? current->obj : nullptr; }

std::int16_t TWOWAYLL::getnum() { return num; }
