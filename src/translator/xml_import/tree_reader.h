#pragma once

#include <unordered_set>

#include "host/xml/sax.h"
#include "translator/xml_import/element_tree.h"

namespace pelorin {

// Builds the element tree from the events of one parse, and keeps the parser's errors.
class VRNStepXMLReader final : public VRNSAXDefaultHandler {
 public:
  explicit VRNStepXMLReader(VRNStepXMLNodeRegistry& registry) : registry_(registry) {}

  HRESULT StartElement(const VRNSAXElement& element) override;
  void EndElement() override;
  void Characters(std::string_view text) override { text_ += text; }
  void Error(const VRNSAXException& error) override;

  // The part versions that no occurrence instantiates, in the file's order.
  VRNStepXMLNode::Nodes RootPartVersions() const;
  int NbViewOccurrenceRelationship() const { return relationships_; }
  int RootLine() const { return root_line_; }
  // Each once, in the order met.
  const std::vector<VRNSAXException>& Errors() const { return errors_; }

 private:
  struct OpenElement {
    VRNUnicodeString name;
    size_t nodes_outside = 0;  // the part of the node stack that outlasts it
  };

  void EnterContainer(std::string_view container);
  void OpenNodeOf(const VRNSAXElement& element);
  void OpenIdentifiers(const VRNSAXElement& element);
  void ReadIdentifier(const VRNSAXElement& element);
  void NoteDefinition(std::string_view name);
  void StoreLeafText();

  void Push(std::string_view role, VRNStepXMLNode& node);
  void PushVirtual(std::string_view name);
  void LinkTopToItsParent();
  void AttachChild(VRNStepXMLNode& parent, std::string_view role, const VRNStepXMLNode& child);
  void SetTopAttribute(std::string_view name, std::string_view value);
  // The distance, in open elements, from the present one to the owner's.
  int Priority(const VRNStepXMLNode& owner) const;

  VRNStepXMLNodeRegistry& registry_;
  std::vector<OpenElement> elements_;
  std::vector<VRNStepXMLNode*> nodes_;
  VRNUnicodeString text_;

  VRNStepXMLNode::Nodes part_versions_;
  std::unordered_set<const VRNStepXMLNode*> instantiated_;
  int relationships_ = 0;
  int root_line_ = 1;
  std::vector<VRNSAXException> errors_;
  std::unordered_set<VRNUnicodeString> told_;  // each error's line and message
};

}  // namespace pelorin
