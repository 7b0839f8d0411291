/*
 * Stores the children and attributes of the nodes of one XML file and answers look-ups by role and
 * by name. Look-ups return Missing() or an empty value where nothing is stored, so chains of them
 * need no checks in between. The registry owns the nodes, and Share hands one out together with
 * its registry.
 */
#include "translator/xml_import/element_tree.h"

#include <algorithm>

#include "translator/xml_import/unique_names.h"

namespace pelorin {

const VRNStepXMLNode& VRNStepXMLNode::Missing() {
  static const VRNStepXMLNode kMissing(nullptr);
  return kMissing;
}

void VRNStepXMLNode::Define(std::string_view name, std::string_view type) {
  name_ = name;
  type_ = type;
}

// The first priority decides: with 1 stored, a child of priority 2 is dropped; with 2 stored, a
// child of priority 1 takes the place of the first. A removal is always followed by an addition,
// so a stored role is never empty and front() is valid.
void VRNStepXMLNode::AddChild(std::string_view role, const VRNStepXMLNode& child, int priority) {
  auto entries = std::ranges::find(roles_, role, &Role::name);
  if (entries == roles_.end()) {
    entries = roles_.insert(entries, {VRNUnicodeString(role)});
  } else if (entries->priorities.front() < priority) {
    return;
  } else if (entries->priorities.front() > priority) {
    entries->children.erase(entries->children.begin());
    entries->priorities.erase(entries->priorities.begin());
  }
  entries->children.push_back(&child);
  entries->priorities.push_back(priority);
}

const VRNStepXMLNode& VRNStepXMLNode::GetChild(std::string_view role) const {
  const Nodes& children = GetChildren(role);
  return children.empty() ? Missing() : *children.front();
}

const VRNStepXMLNode::Nodes& VRNStepXMLNode::GetChildren(std::string_view role) const {
  static const Nodes kNone;
  const auto entries = std::ranges::find(roles_, role, &Role::name);
  return entries == roles_.end() ? kNone : entries->children;
}

VRNStepXMLNode::Nodes VRNStepXMLNode::GetMembers(std::string_view container,
                                                 std::string_view role) const {
  Nodes members;
  for (const VRNStepXMLNode* run : GetChildren(container)) {
    std::ranges::copy(run->GetChildren(role), std::back_inserter(members));
  }
  return members;
}

void VRNStepXMLNode::SetAttribute(std::string_view name, std::string_view value, int priority) {
  auto attribute = std::ranges::find(attributes_, name, &Attribute::name);
  if (value.empty() || (attribute != attributes_.end() && attribute->priority <= priority)) return;
  VRNUnicodeString text(value);
  // The name is made unique with the Id known at this moment, so Define and the Id have to come
  // before the Name of a "Part".
  if (name == "Name" && name_ == "Part") text = MakeUniqueProductName(GetAttribute("Id"), text);
  if (attribute == attributes_.end()) attribute = attributes_.emplace(attribute);
  *attribute = {VRNUnicodeString(name), std::move(text), priority};
}

std::string_view VRNStepXMLNode::GetAttribute(std::string_view name) const {
  // A role has an identifier, which has a role, and so on: a file may close that into a ring.
  constexpr int kRolesToFollow = 2;
  return name == "Id" ? ResolveId(kRolesToFollow) : Stored(name);
}

std::string_view VRNStepXMLNode::Stored(std::string_view name) const {
  const auto attribute = std::ranges::find(attributes_, name, &Attribute::name);
  return attribute == attributes_.end() ? std::string_view() : attribute->value;
}

// An Id of the node's own wins; then the first identifier with a non-empty id whose role is the
// exchange one; then the last identifier. Identifiers A, B and C with that role on B give "B", and
// without it "C". Each step into a role uses up one of the roles to follow, and at 0 the last
// identifier is taken without asking for its role.
std::string_view VRNStepXMLNode::ResolveId(int roles_to_follow) const {
  std::string_view id = Stored("Id");
  const Nodes& identifiers = GetChild("IdentifierContainer").GetChildren("Identifier");
  if (!id.empty() || identifiers.empty()) return id;
  if (roles_to_follow == 0) return identifiers.back()->Stored("id");
  for (const VRNStepXMLNode* identifier : identifiers) {
    id = identifier->Stored("id");
    const std::string_view role = identifier->GetChild("idRoleRef").ResolveId(roles_to_follow - 1);
    if (!id.empty() && role == "exchange identification information") break;
  }
  return id;
}

VRNStepXMLNode& VRNStepXMLNodeRegistry::GetOrCreateNode(std::string_view uid) {
  VRNStepXMLNode*& node = by_uid_[VRNUnicodeString(uid)];
  // The map keeps bare pointers, which stay valid because a deque does not move its elements when
  // it grows at the end.
  if (!node) node = &CreateVirtualNode();
  return *node;
}

SharedNode Share(const VRNStepXMLNode& node) {
  // The pointer shares ownership of the whole registry but points at the node. For Missing() it
  // owns nothing and still points at the static node, so it can be dereferenced. The registry must
  // itself be held by a shared_ptr.
  return {node ? node.GetRegistry().shared_from_this() : nullptr, &node};
}

}  // namespace pelorin
