/*
 * Presents a part's flat list of geometrical sets as a tree. BodyStructureOf makes the root node,
 * and each call of GetSubSets makes new nodes for the next level down, so no tree is stored. A
 * node holds a share of the part, the place of its own set and the index where its descendants
 * begin. The names, kinds, properties and elements it gives out are references and spans into that
 * set, not copies.
 */
#include "host/exchange/boundary.h"

#include "host/document/exact_part.h"

namespace pelorin {
namespace {

// The set at a place of the part's list, or the root, which stands before the first.
class SetNode : public Implements<SetNode, VRNIExchangeBodyStructure> {
 public:
  // next is the index just after the set's own place in the list, which is where its first
  // descendant would stand.
  SetNode(std::shared_ptr<const ExactPart> part, const GeometricalSet& set, size_t next)
      : part_(std::move(part)), set_(set), next_(next) {}

  // Relies on the list being in depth-first order, each set followed by its descendants. With
  // depths 0, 1, 2, 1, 0, the node of the first set starts at index 1, takes 1 and 3, passes over
  // 2 and stops at 4. Its list is empty if the next set is no deeper, or if there is none.
  VRNListValVRNIExchangeBodyStructure_var GetSubSets() override {
    const std::vector<GeometricalSet>& sets = part_->sets;
    VRNListValVRNIExchangeBodyStructure_var children;
    // The first set that is not deeper ends the subtree. Without this test a node would also
    // collect the children of the sets after it.
    for (size_t i = next_; i < sets.size() && sets[i].depth > set_.depth; ++i) {
      // A deeper set than this belongs to a child's own subtree. Depth may therefore grow by at
      // most one from a set to the next, or the set would appear under no node.
      if (sets[i].depth == set_.depth + 1) children.push_back(New<SetNode>(part_, sets[i], i + 1));
    }
    return children;
  }
  std::span<const geometry::ItemId> GetElements() override { return set_.elements; }
  const VRNUnicodeString& GetName() override { return set_.name; }
  const VRNString& GetKind() override { return set_.kind; }
  const UserProperties& GetUserProperties() override { return set_.user_properties; }

 protected:
  // Keeps the set that set_ refers to alive for as long as the node lives, even if the caller
  // drops its own pointer. It is protected because RootNode hands it out.
  std::shared_ptr<const ExactPart> part_;

 private:
  // Refers into the part's list, or to kRoot for the root, so the part's list must not be changed
  // while nodes exist.
  const GeometricalSet& set_;
  size_t next_;
};

// Depth -1 makes the sets of depth 0 its children, and no set is shallow enough to end the root's
// scan early. It has static storage because root nodes keep a reference to it.
const GeometricalSet kRoot{
    .name = {}, .kind = {}, .elements = {}, .user_properties = {}, .depth = -1};

// Adds VRNIExchangeBody to a plain node, so that the whole part can be reached from the root of
// its tree. The nodes below the root do not offer it.
class RootNode final : public Implements<RootNode, SetNode, VRNIExchangeBody> {
 public:
  // Starts at index 0, since the root takes up no place in the list.
  explicit RootNode(std::shared_ptr<const ExactPart> part)
      : Implements(std::move(part), kRoot, 0) {}

  std::shared_ptr<const ExactPart> GetExactPart() override { return part_; }
};

}  // namespace

// The part must not be null: GetSubSets reads its list without a test.
VRNIExchangeBodyStructure_var BodyStructureOf(std::shared_ptr<const ExactPart> part) {
  return New<RootNode>(std::move(part));
}

}  // namespace pelorin
