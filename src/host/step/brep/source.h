// An instance that exact geometry is read from, and the way in which that fails.
#pragma once

#include <string_view>
#include <vector>

#include "host/base/errors.h"
#include "host/geometry/primitives.h"
#include "host/sdai/instance.h"
#include "host/step/brep/space.h"

namespace pelorin::brep {

// Unwinds to the nearest item that can be left out: a face, a member of a set, or a body.
class Unreadable : public VRNError {
 public:
  using VRNError::VRNError;
};

// Every query gives a usable value, in mm and radians, or throws Unreadable.
class Source {
 public:
  Source(const SdaiAppInstance& instance, const Space& space)
      : instance_(&instance), space_(&space) {}

  const SdaiAppInstance& instance() const { return *instance_; }
  const Space& space() const { return *space_; }
  geometry::InstanceNumber Number() const { return instance_->GetInstanceId(); }
  bool Is(SdaiString entity) const { return instance_->IsKindOf(entity); }
  SdaiPrimitiveH operator[](SdaiString attribute) const { return instance_->GetAttr(attribute); }
  Source In(const Space& space) const { return {*instance_, space}; }

  // `complaint` follows the instance's name: "is no curve".
  [[noreturn]] void Fail(std::string_view complaint) const;
  [[noreturn]] void FailAt(SdaiString attribute) const;

  // The instance that an attribute, or the given part of its value, refers to.
  Source Follow(SdaiString attribute) const { return Follow(attribute, (*this)[attribute]); }
  Source Follow(SdaiString attribute, SdaiPrimitiveH value) const {
    if (!value.AsInstance()) FailAt(attribute);
    return {*value.AsInstance(), *space_};
  }
  // Never empty.
  SdaiAggrInstance List(SdaiString attribute) const {
    return Required(attribute, NonEmpty((*this)[attribute].AsAggregate()));
  }
  // What `read` makes of each instance of a list.
  template <class Read>
  auto Each(SdaiString attribute, Read read) const {
    std::vector<std::invoke_result_t<Read, Source>> results;
    const SdaiAggrInstance members = List(attribute);
    results.reserve(members.size());
    for (const SdaiPrimitiveH member : members) results.push_back(read(Follow(attribute, member)));
    return results;
  }

  bool Boolean(SdaiString attribute) const {
    return Required(attribute, (*this)[attribute].AsBoolean());
  }
  // For a flag that only informs: it never fails.
  geometry::Logical Logical(SdaiString attribute) const;
  int Integer(SdaiString attribute) const {
    return Required(attribute, (*this)[attribute].AsInteger());
  }
  double Real(SdaiString attribute, double factor = 1) const {
    return Real(attribute, (*this)[attribute], factor);
  }
  double Real(SdaiString attribute, SdaiPrimitiveH value, double factor) const;
  double Length(SdaiString attribute) const;
  std::vector<double> Reals(SdaiString attribute) const {
    return Required(attribute, List(attribute).Reals());
  }
  std::vector<int> Integers(SdaiString attribute) const {
    return Required(attribute, List(attribute).Integers());
  }

  // The instance itself.
  VRNMathPoint AsPoint() const;
  VRNMathVector AsDirection() const;
  geometry::Placement AsPlacement() const;
  struct Vector {
    VRNMathVector direction;
    double magnitude;
  };
  Vector AsVector() const;

 private:
  template <class Value>
  Value Required(SdaiString attribute, std::optional<Value> value) const {
    if (!value) FailAt(attribute);
    return *std::move(value);
  }
  static std::optional<SdaiAggrInstance> NonEmpty(SdaiAggrInstance list) {
    return list.empty() ? std::nullopt : std::optional(list);
  }
  void RequireUniformSpace() const;

  const SdaiAppInstance* instance_;
  const Space* space_;
};

}  // namespace pelorin::brep
