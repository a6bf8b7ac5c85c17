// A two-way list of owned objects. It keeps no head or tail, only its
// current node and a count; the first and last nodes are reached by walking.
// Every operation is virtual and the composite ones call the primitives
// through the virtual table, so a derived list that replaces a primitive
// changes everything built on it.
#pragma once

#include <cstdint>

#include "containers/anyobj.h"

// One node of the list.
struct DYNSTRUCT {
  DYNSTRUCT* prev;  // toward the first node; null on the first
  ANYOBJECT* obj;   // the held object, owned by the list; may be null
  DYNSTRUCT* next;  // toward the last node; null on the last
};

class TWOWAYLL : public ANYOBJECT {
 public:
  TWOWAYLL();
  ~TWOWAYLL() override;
  TWOWAYLL(const TWOWAYLL&) = delete;
  TWOWAYLL& operator=(const TWOWAYLL&) = delete;

  // A new unlinked node for obj whose prev is the given node, or null.
  virtual DYNSTRUCT* newdynstruct(ANYOBJECT* obj, DYNSTRUCT* prev);
  // Unlinks node, destroys its object and frees it; gives the neighbour that
  // takes its place (the next, else the previous), or null.
  virtual DYNSTRUCT* removedynstruct(DYNSTRUCT* node);
  // Links a new node for obj after (before == 0) or before at; null when no
  // node could be had, and then no link changed (though a placement before a
  // node with both neighbours has already moved the current node up one).
  virtual DYNSTRUCT* insertdynstruct(ANYOBJECT* obj, DYNSTRUCT* at, std::int16_t before);
  // Inserts beside the current node and makes the new node current; null
  // when no node could be had or the list already holds 32767 nodes.
  virtual DYNSTRUCT* insertitem(ANYOBJECT* obj, std::int16_t before);
  // Removes node; its neighbour becomes current.
  virtual DYNSTRUCT* deleteitem(DYNSTRUCT* node);
  virtual DYNSTRUCT* getcurrentpos();
  virtual void setbypointer(DYNSTRUCT* node);
  // One step toward the first (moveup) or last (movedown) node; null, with
  // the current node unchanged, when there is none.
  virtual DYNSTRUCT* moveup();
  virtual DYNSTRUCT* movedown();
  virtual DYNSTRUCT* settostart();
  virtual DYNSTRUCT* settoend();
  // The current node's object; null on an empty list.
  virtual ANYOBJECT* returnobj();
  virtual std::int16_t getnum();

 protected:
  std::int16_t num;    // number of nodes
  DYNSTRUCT* current;  // null exactly when the list is empty
};
