// The polymorphic base of everything a list holds: a list destroys its
// objects through this virtual destructor without knowing their types.
#pragma once

class ANYOBJECT {
 public:
  virtual ~ANYOBJECT();
};
