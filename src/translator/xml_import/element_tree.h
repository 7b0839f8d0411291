// One AP242 XML file in memory. Only the elements that carry the product structure are nodes; the
// text of leaf elements becomes attributes of the nearest node; and one node stands for the element
// that defines a uid and for all that refer to it, so it may be the child of several others.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>

#include "host/base/text.h"

namespace pelorin {

class VRNStepXMLNodeRegistry;

// Where two entries compete, the one with the smaller priority, the nearer relation, wins.
class VRNStepXMLNode {
 public:
  using Nodes = std::vector<const VRNStepXMLNode*>;

  // Stands for a child that is not there: it is false, and has no children and no attributes.
  static const VRNStepXMLNode& Missing();

  explicit VRNStepXMLNode(const VRNStepXMLNodeRegistry* registry) : registry_(registry) {}

  explicit operator bool() const { return registry_ != nullptr; }
  const VRNStepXMLNodeRegistry& GetRegistry() const { return *registry_; }

  // Of the defining element, and its "xsi:type"; empty for a node that is only referred to.
  const VRNUnicodeString& GetName() const { return name_; }
  const VRNUnicodeString& GetType() const { return type_; }
  void Define(std::string_view name, std::string_view type);

  // Children of equal priority all stay. Only the first of a role is ever displaced.
  void AddChild(std::string_view role, const VRNStepXMLNode& child, int priority);
  const VRNStepXMLNode& GetChild(std::string_view role) const;
  const VRNStepXMLNode& operator/(std::string_view role) const { return GetChild(role); }
  const Nodes& GetChildren(std::string_view role) const;
  // The children of that role of all its children of the container's role.
  Nodes GetMembers(std::string_view container, std::string_view role) const;

  // Of values of equal priority the first stays. An empty value changes nothing.
  void SetAttribute(std::string_view name, std::string_view value, int priority);
  // Empty when there is none. Without an "Id" of its own, a node answers with an identifier's.
  std::string_view GetAttribute(std::string_view name) const;

 private:
  struct Role {
    VRNUnicodeString name;
    Nodes children;
    std::vector<int> priorities;
  };
  struct Attribute {
    VRNUnicodeString name;
    VRNUnicodeString value;
    int priority = 0;
  };

  std::string_view Stored(std::string_view name) const;
  std::string_view ResolveId(int roles_to_follow) const;

  const VRNStepXMLNodeRegistry* registry_;
  VRNUnicodeString name_;
  VRNUnicodeString type_;
  std::vector<Role> roles_;
  std::vector<Attribute> attributes_;
};

// A node, held together with the tree that it belongs to.
using SharedNode = std::shared_ptr<const VRNStepXMLNode>;

// Owns all the nodes of one file.
class VRNStepXMLNodeRegistry : public std::enable_shared_from_this<VRNStepXMLNodeRegistry> {
 public:
  // `lineage` names the XML files whose references led here, and last this one.
  VRNStepXMLNodeRegistry(VRNUnicodeString directory, VRNListValVRNUnicodeString lineage)
      : directory_(std::move(directory)), lineage_(std::move(lineage)) {}

  // Where the file's references start from, with its final separator.
  const VRNUnicodeString& Directory() const { return directory_; }
  const VRNListValVRNUnicodeString& Lineage() const { return lineage_; }

  // Its only child is the "ExchangeContext".
  VRNStepXMLNode& GetRoot() { return root_; }
  const VRNStepXMLNode& GetRoot() const { return root_; }
  VRNStepXMLNode& GetOrCreateNode(std::string_view uid);
  VRNStepXMLNode& CreateVirtualNode() { return nodes_.emplace_back(this); }

 private:
  VRNUnicodeString directory_;
  VRNListValVRNUnicodeString lineage_;
  VRNStepXMLNode root_{this};
  std::deque<VRNStepXMLNode> nodes_;
  std::unordered_map<VRNUnicodeString, VRNStepXMLNode*> by_uid_;
};

SharedNode Share(const VRNStepXMLNode& node);

}  // namespace pelorin
