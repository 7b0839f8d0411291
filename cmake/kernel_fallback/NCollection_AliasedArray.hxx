// The kernel's triangulation header includes a header of this name, which Debian leaves out of the
// modelling packages. These declarations are just enough for it to compile. They do not give the
// class its true layout, so a triangulation is read only through functions that the kernel's
// libraries export, never through its inline ones.
#pragma once

#include <Standard_ProgramError.hxx>

template <int Alignment = 0>
class NCollection_AliasedArray {
 public:
  template <class... Arguments>
  explicit NCollection_AliasedArray(Arguments&&...);

  bool IsEmpty() const;
  int Length() const;
  void Move(NCollection_AliasedArray& other);
  template <class Element>
  const Element& Value(int index) const;
  template <class Element>
  Element& ChangeValue(int index);

 protected:
  void* myData;
  int myStride;
};
