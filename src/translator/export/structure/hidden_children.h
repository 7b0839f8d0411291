// Which children the shown-only filter leaves out. A product is written once however often it is
// used, so a child is left out only when it is hidden in every instance of its parent.
#pragma once

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host/document/product.h"

namespace pelorin {

class VisibilityRecords {
 public:
  // Surveys the product and all that is shown below it.
  void TestVisiProduct(VRNProduct& product);

  // `position` counts from 0 in the parent's children.
  bool IsHidden(VRNProduct& parent, size_t position) const;
  // The reference products and light objects that were met.
  int PartCount() const { return static_cast<int>(records_.size()) + light_objects_; }

 private:
  struct Record {
    size_t number = 0;
    std::set<size_t> hidden;

    void TraceState() const;
  };

  std::unordered_map<const VRNProduct*, Record> records_;  // by reference product
  // Instances share their reference's list of children, and a second look would change nothing.
  std::unordered_set<const VRNIProduct_var*> surveyed_lists_;
  int light_objects_ = 0;
};

}  // namespace pelorin
