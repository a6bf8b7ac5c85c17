// What the form tests share: a fixture on the memory console with four
// bound texts, and the form's lists read without moving their current node.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/support/alloc_failure.h"
#include "tests/support/memory_console.h"
#include "toolkit/screen.h"

namespace screen_test {

// The nodes of a list from the first to the last, found by following the
// links, so the list's current node does not move.
inline std::vector<DYNSTRUCT*> nodesOf(TWOWAYLL* list) {
  std::vector<DYNSTRUCT*> nodes;
  DYNSTRUCT* node = list->getcurrentpos();
  if (node == nullptr) return nodes;
  while (node->prev != nullptr) node = node->prev;
  for (; node != nullptr; node = node->next) nodes.push_back(node);
  return nodes;
}

// The place of the current node in the list, from 0; -1 for an empty list.
inline int currentIndex(TWOWAYLL* list) {
  const std::vector<DYNSTRUCT*> nodes = nodesOf(list);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == list->getcurrentpos()) return static_cast<int>(i);
  }
  return -1;
}

inline Field* fieldAt(Screen& form, int index) {
  return static_cast<Field*>(nodesOf(form.returnFContain()).at(static_cast<std::size_t>(index))->obj);
}

// The bound variables of the form's fields, in tab order.
inline std::vector<void*> variablesOf(Screen& form) {
  std::vector<void*> variables;
  for (DYNSTRUCT* node : nodesOf(form.returnFContain())) {
    variables.push_back(static_cast<Field*>(node->obj)->variable);
  }
  return variables;
}

class ScreenTest : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    for (char* text : texts) std::strcpy(text, "abcdefgh");
  }

  void TearDown() override {
    AllocFailure::reset();
    MemoryConsoleTest::TearDown();
  }

  // Four string fields, ten cells wide at column 10 of rows 2 to 5, bound
  // to texts; the third gets its own validator, the others share one.
  void addFourTextFields(Screen& form, FieldValidator others = nullptr,
                         FieldValidator third = nullptr) {
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(form.addField(texts[i], 10, static_cast<std::int16_t>(2 + i), 10, 15, 15, 1,
                              FT_STRING, i == 2 ? third : others),
                0);
    }
  }

  void pushKeys(std::initializer_list<std::int16_t> keys) { console.pushKeys(keys); }

  char texts[4][16] = {};
};

}  // namespace screen_test
