/*
 * Exercises a two-way linked list that owns its objects and does its work around a current node:
 * adding, stepping, deleting and destroying. Held objects write their names into a string owned by
 * the fixture as they die, which shows both what was destroyed and in which order. The order of
 * the nodes is read from the links themselves, so checking a list does not disturb its current
 * node. A failed allocation and a derived list that counts calls and can refuse nodes show what a
 * failed insertion leaves behind and which virtual calls the larger operations pass through.
 */
#include "containers/tw_cont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/alloc_failure.h"

namespace {

// A held object that notes its name in a log when it is destroyed.
class Probe : public ANYOBJECT {
 public:
  // The log is borrowed and must outlive the object, because the destructor writes to it.
  Probe(char name, std::string* log) : name(name), log(log) {}
  ~Probe() override { *log += name; }
  // A copy would log the same name a second time when it died, so copying is ruled out.
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  const char name;

 private:
  std::string* log;
};

// The cast is unchecked: it holds only because the lists in these tests are given nothing but
// Probe objects or null. Null gives '-'.
char NameOf(const ANYOBJECT* object) {
  if (object == nullptr) return '-';
  return static_cast<const Probe*>(object)->name;
}

// Tells a missing node, '?', from a node that holds no object, '-'.
char NameOf(const DYNSTRUCT* node) { return node == nullptr ? '?' : NameOf(node->obj); }

// The names from the first node to the last, read by following the links
// from the current node, so the list itself is not moved. Every pair of
// neighbours must point at each other.
std::string Order(TWOWAYLL& list) {
  DYNSTRUCT* node = list.getcurrentpos();
  // A null current node is taken to mean an empty list, so this relies on a list with nodes having
  // a current one.
  if (node == nullptr) return "";
  while (node->prev != nullptr) {
    // Going back, each step checks that the previous node's forward link returns here; the way
    // forward below checks the opposite direction.
    EXPECT_EQ(node->prev->next, node) << "broken link before " << NameOf(node);
    node = node->prev;
  }
  std::string names;
  for (; node != nullptr; node = node->next) {
    if (node->next != nullptr) {
      EXPECT_EQ(node->next->prev, node) << "broken link after " << NameOf(node);
    }
    names += NameOf(node);
  }
  return names;
}

class TwoWayList : public ::testing::Test {
 protected:
  // The list destroys the object once it has been inserted; after a refused insertion the test
  // still owns it and must delete it.
  Probe* probe(char name) { return new Probe(name, &destroyed); }

  // a, b and c added in that order; c is current.
  void fillAbc(TWOWAYLL& list) {
    // With 0 the new node goes after the current one and then becomes current itself, so repeated
    // calls append.
    a = list.insertitem(probe('a'), 0);
    b = list.insertitem(probe('b'), 0);
    c = list.insertitem(probe('c'), 0);
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
  }

  // Every name other than 'a' and 'b' gives c, so a mistyped name in a table is not noticed here.
  DYNSTRUCT* nodeNamed(char name) const {
    switch (name) {
      case 'a':
        return a;
      case 'b':
        return b;
      default:
        return c;
    }
  }

  // As a fixture member it outlives the lists declared in the test bodies, whose destruction still
  // writes to it.
  std::string destroyed;  // names of the destroyed objects, in order
  // These three point into the list filled last; they dangle once that list deletes the node or is
  // itself destroyed.
  DYNSTRUCT* a = nullptr;
  DYNSTRUCT* b = nullptr;
  DYNSTRUCT* c = nullptr;
};

TEST_F(TwoWayList, NewListIsEmptyAndEveryStepGivesNull) {
  {
    // The inner block ends the list before the log is read, so the check covers its destruction as
    // well.
    TWOWAYLL list;
    EXPECT_EQ(list.getnum(), 0);
    EXPECT_EQ(list.getcurrentpos(), nullptr);
    EXPECT_EQ(list.moveup(), nullptr);
    EXPECT_EQ(list.movedown(), nullptr);
    EXPECT_EQ(list.settostart(), nullptr);
    EXPECT_EQ(list.settoend(), nullptr);
    EXPECT_EQ(list.returnobj(), nullptr);
  }
  EXPECT_EQ(destroyed, "");
}

TEST_F(TwoWayList, FirstNodeHasNoNeighboursAndIsCurrent) {
  TWOWAYLL list;
  Probe* object = probe('a');
  DYNSTRUCT* node = list.insertitem(object, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->prev, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->obj, object);
  EXPECT_EQ(list.getcurrentpos(), node);
  EXPECT_EQ(list.returnobj(), object);
  EXPECT_EQ(list.getnum(), 1);
}

TEST_F(TwoWayList, AppendingKeepsTheOrderOfAddingAndAWalkEndsOnTheLast) {
  TWOWAYLL list;
  fillAbc(list);
  EXPECT_EQ(list.getcurrentpos(), c);
  EXPECT_EQ(list.getnum(), 3);

  std::string walked;
  // The step past the end returns null and ends the loop but leaves the last node current, which
  // is checked after the walk.
  for (DYNSTRUCT* node = list.settostart(); node != nullptr; node = list.movedown()) {
    walked += NameOf(list.returnobj());
  }
  EXPECT_EQ(walked, "abc");
  EXPECT_EQ(list.getcurrentpos(), c);
  EXPECT_EQ(Order(list), "abc");
}

TEST_F(TwoWayList, InsertingPlacesTheNodeDirectlyBeforeOrAfterTheCurrentOne) {
  struct Case {
    const char* name;
    char current;
    std::int16_t before;  // 1: before the current node; 0: after it
    const char* expected;
    char previous, next;  // the new node's neighbours; '\0' for none
  };
  // The first and last rows reach the same order, "axbc", from different sides: before b and after
  // a.
  const Case cases[] = {
      {"before the middle node", 'b', 1, "axbc", 'a', 'b'},
      {"before the first node", 'a', 1, "xabc", '\0', 'a'},
      {"before the last node", 'c', 1, "abxc", 'b', 'c'},
      {"after a node in the middle", 'a', 0, "axbc", 'a', 'b'},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TWOWAYLL list;
    fillAbc(list);
    list.setbypointer(nodeNamed(row.current));
    DYNSTRUCT* x = list.insertitem(probe('x'), row.before);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(list.getcurrentpos(), x);
    EXPECT_EQ(list.getnum(), 4);
    // The null choice must come first: nodeNamed('\0') would return c.
    EXPECT_EQ(x->prev, row.previous == '\0' ? nullptr : nodeNamed(row.previous));
    EXPECT_EQ(x->next, row.next == '\0' ? nullptr : nodeNamed(row.next));
    EXPECT_EQ(Order(list), row.expected);
  }
}

TEST_F(TwoWayList, StepsPastEitherEndGiveNullAndStay) {
  TWOWAYLL list;
  fillAbc(list);
  EXPECT_EQ(list.movedown(), nullptr);
  EXPECT_EQ(list.getcurrentpos(), c);
  EXPECT_EQ(list.settostart(), a);
  EXPECT_EQ(list.moveup(), nullptr);
  EXPECT_EQ(list.getcurrentpos(), a);
  EXPECT_EQ(list.settoend(), c);
}

TEST_F(TwoWayList, DeletingMakesTheNextOrElseThePreviousNodeCurrent) {
  struct Case {
    const char* name;
    char deleted;
    char newCurrent;
    const char* remaining;
  };
  // c is current each time, so the first two rows delete a node that is not.
  const Case cases[] = {
      {"the last node", 'c', 'b', "ab"},
      {"the middle node", 'b', 'c', "ac"},
      {"the first node", 'a', 'b', "bc"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The previous row's list logged its remaining objects when it went out of scope, so each row
    // starts with an empty log.
    destroyed.clear();
    TWOWAYLL list;
    fillAbc(list);
    DYNSTRUCT* result = list.deleteitem(nodeNamed(row.deleted));
    EXPECT_EQ(result, list.getcurrentpos());
    EXPECT_EQ(NameOf(result), row.newCurrent);
    EXPECT_EQ(list.getnum(), 2);
    // Read while the list still lives, so the log holds just the deleted object and not those its
    // destructor adds later.
    EXPECT_EQ(destroyed, std::string(1, row.deleted));
    EXPECT_EQ(Order(list), row.remaining);
  }
}

TEST_F(TwoWayList, DeletingTheOnlyNodeEmptiesTheList) {
  TWOWAYLL list;
  DYNSTRUCT* node = list.insertitem(probe('a'), 0);
  EXPECT_EQ(list.deleteitem(node), nullptr);
  EXPECT_EQ(list.getnum(), 0);
  EXPECT_EQ(list.getcurrentpos(), nullptr);
  EXPECT_EQ(destroyed, "a");
}

TEST_F(TwoWayList, ANodeWithoutAnObjectIsFreedWithoutDestroyingAnything) {
  {
    TWOWAYLL list;
    list.insertitem(probe('a'), 0);
    DYNSTRUCT* empty = list.insertitem(nullptr, 0);
    list.insertitem(probe('c'), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Order(list), "a-c");
    list.deleteitem(empty);
    EXPECT_EQ(destroyed, "");
    EXPECT_EQ(Order(list), "ac");
    // Leaves a node without an object at the end, so the destructor meets one too: a, c and the
    // empty node, taken from the last, log "ca".
    list.insertitem(nullptr, 0);
  }
  EXPECT_EQ(destroyed, "ca");
}

TEST_F(TwoWayList, DestroyingDestroysFromTheLastToTheFirstWhereverTheCurrentNodeIs) {
  for (char current : {'a', 'b', 'c'}) {
    SCOPED_TRACE(std::string("current ") + current);
    destroyed.clear();
    {
      TWOWAYLL list;
      fillAbc(list);
      list.setbypointer(nodeNamed(current));
    }
    EXPECT_EQ(destroyed, "cba");
  }
}

TEST_F(TwoWayList, SetByPointerReturnsToANodeNotedBeforeAWalk) {
  TWOWAYLL list;
  fillAbc(list);
  list.setbypointer(b);
  DYNSTRUCT* noted = list.getcurrentpos();
  // The body is empty because only the side effect counts: the walk moves the current node to c.
  for (DYNSTRUCT* node = list.settostart(); node != nullptr; node = list.movedown()) {
  }
  EXPECT_EQ(list.getcurrentpos(), c);
  list.setbypointer(noted);
  EXPECT_EQ(list.getcurrentpos(), b);
  EXPECT_EQ(NameOf(list.returnobj()), 'b');
}

TEST_F(TwoWayList, AFailedNodeAllocationLeavesTheListAsItWas) {
  struct Case {
    const char* name;
    char current;  // 0 for an empty list
    std::int16_t before;
    char currentAfter;  // 0 for an empty list
  };
  const Case cases[] = {
      {"empty list", 0, 0, 0},
      {"after the last node", 'c', 0, 'c'},
      {"after the middle node", 'b', 0, 'b'},
      {"before the first node", 'a', 1, 'a'},
      {"before the last node", 'c', 1, 'c'},
      // Placing before a node with both neighbours steps up first.
      {"before the middle node", 'b', 1, 'a'},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    destroyed.clear();
    TWOWAYLL list;
    if (row.current != 0) {
      fillAbc(list);
      list.setbypointer(nodeNamed(row.current));
    }
    const std::int16_t count = list.getnum();
    const std::string before = Order(list);
    // Made before the failure is armed, so that the allocation to fail is the list's and not this
    // one.
    Probe* x = probe('x');
    {
      ScopedAllocFailure failure(1);
      EXPECT_EQ(list.insertitem(x, row.before), nullptr);
      // Confirms that the failure really struck, so the null above cannot have come from some
      // other refusal.
      EXPECT_TRUE(AllocFailure::failed());
    }
    EXPECT_EQ(list.getnum(), count);
    EXPECT_EQ(Order(list), before);
    if (row.currentAfter == 0) {
      EXPECT_EQ(list.getcurrentpos(), nullptr);
    } else {
      // For b with before set to 1 the list has already stepped up to a when the allocation fails,
      // and it does not step back.
      EXPECT_EQ(list.getcurrentpos(), nodeNamed(row.currentAfter));
    }
    EXPECT_EQ(destroyed, "") << "the object stays the caller's";
    delete x;
  }
}

TEST_F(TwoWayList, AFullListTakesNoMoreNodes) {
  TWOWAYLL list;
  const std::int16_t most = std::numeric_limits<std::int16_t>::max();
  // Null objects keep the 32767 insertions to nodes alone and leave the log untouched.
  for (int i = 0; i < most; ++i) ASSERT_NE(list.insertitem(nullptr, 0), nullptr);
  EXPECT_EQ(list.getnum(), most);
  DYNSTRUCT* last = list.getcurrentpos();
  Probe* extra = probe('x');
  EXPECT_EQ(list.insertitem(extra, 0), nullptr);
  EXPECT_EQ(list.getnum(), most);
  EXPECT_EQ(list.getcurrentpos(), last);
  // The full list did not take the object, so it is freed here.
  delete extra;
}

// A list that counts the calls of its primitives and can refuse nodes.
class CountingList : public TWOWAYLL {
 public:
  // Each override counts and then calls the base, so the list behaves as usual unless nodes are
  // refused. A call is counted only if the base class makes it through the virtual function.
  DYNSTRUCT* newdynstruct(ANYOBJECT* obj, DYNSTRUCT* prev) override {
    ++newCalls;
    // Null looks to the caller like a failed allocation, with no need to make one fail.
    return refuseNodes ? nullptr : TWOWAYLL::newdynstruct(obj, prev);
  }
  DYNSTRUCT* removedynstruct(DYNSTRUCT* node) override {
    ++removeCalls;
    return TWOWAYLL::removedynstruct(node);
  }
  DYNSTRUCT* insertdynstruct(ANYOBJECT* obj, DYNSTRUCT* at, std::int16_t before) override {
    ++insertCalls;
    return TWOWAYLL::insertdynstruct(obj, at, before);
  }
  DYNSTRUCT* moveup() override {
    ++upCalls;
    return TWOWAYLL::moveup();
  }
  DYNSTRUCT* movedown() override {
    ++downCalls;
    return TWOWAYLL::movedown();
  }

  // Resets the counts alone; refuseNodes keeps its value.
  void clearCounts() { newCalls = removeCalls = insertCalls = upCalls = downCalls = 0; }

  int newCalls = 0;
  int removeCalls = 0;
  int insertCalls = 0;
  int upCalls = 0;
  int downCalls = 0;
  bool refuseNodes = false;
};

TEST_F(TwoWayList, CompositeOperationsCallThePrimitivesOfADerivedList) {
  CountingList list;
  fillAbc(list);
  EXPECT_EQ(list.insertCalls, 3);
  EXPECT_EQ(list.newCalls, 3);

  list.clearCounts();
  list.settostart();
  EXPECT_EQ(list.upCalls, 3) << "two steps and the one that gives null";
  list.settoend();
  // The walk starts at a, where settostart() left it: to b, to c, and a last call that gives null.
  EXPECT_EQ(list.downCalls, 3);

  list.clearCounts();
  list.setbypointer(b);
  // Before b, which has both neighbours, the first insertdynstruct() steps up to a and calls
  // itself to insert after a. Only that second call makes a node, hence two insertions but one new
  // node.
  list.insertitem(probe('x'), 1);
  EXPECT_EQ(list.upCalls, 1);
  EXPECT_EQ(list.insertCalls, 2) << "the middle case inserts again after stepping up";
  EXPECT_EQ(list.newCalls, 1);
  EXPECT_EQ(Order(list), "axbc");

  list.clearCounts();
  // The inserted x is current, so this deletes x and not one of the first three.
  list.deleteitem(list.getcurrentpos());
  EXPECT_EQ(list.removeCalls, 1);
}

TEST_F(TwoWayList, ADerivedListThatRefusesNodesRefusesEveryInsertion) {
  CountingList list;
  fillAbc(list);
  // Set only after filling, which needs three nodes of its own.
  list.refuseNodes = true;
  Probe* x = probe('x');
  EXPECT_EQ(list.insertitem(x, 0), nullptr);
  EXPECT_EQ(list.getnum(), 3);
  EXPECT_EQ(Order(list), "abc");
  // Inserting after the current node takes no step first, so a refusal leaves c current.
  EXPECT_EQ(list.getcurrentpos(), c);
  delete x;
}

}  // namespace
