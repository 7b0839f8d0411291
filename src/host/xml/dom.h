// Builds an XML document in memory and writes it out whole. Names are taken as they are written,
// prefixes included ("n0:Uos", "xsi:type"); a namespace declaration is an ordinary attribute.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/text.h"

struct _xmlDoc;
struct _xmlNode;

namespace pelorin {

// A handle on an element of a VRNXMLDOMDocument, valid as long as that document. Null when it
// stands for no element; each operation then does nothing and gives null or an empty text.
class VRNIDOMElement {
 public:
  VRNIDOMElement() = default;
  explicit VRNIDOMElement(_xmlNode* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  _xmlNode* Node() const { return node_; }

  std::string_view TagName() const;
  // Empty when it has none.
  std::string_view Attribute(std::string_view name) const;
  // Replaces an attribute of the same name.
  void SetAttribute(std::string_view name, std::string_view value) const;

  // The new last child.
  VRNIDOMElement AppendChild(std::string_view name) const;
  // The new child just before `before`, which must be a child of this one; last when it is null.
  VRNIDOMElement InsertChildBefore(std::string_view name, VRNIDOMElement before) const;
  // Appends the text; the result is the node that holds it.
  _xmlNode* AppendText(std::string_view text) const;
  // Takes it out of its document with all that it holds; the handle stands for no element after.
  void Remove();

  VRNIDOMElement Parent() const;
  VRNIDOMElement FirstChild() const;
  VRNIDOMElement LastChild() const;
  VRNIDOMElement NextSibling() const;
  // The elements below it of that name, in document order.
  std::vector<VRNIDOMElement> Descendants(std::string_view name) const;

 private:
  _xmlNode* node_ = nullptr;
};

// The text that a node made by AppendText holds, and its replacement.
std::string TextOf(_xmlNode* text);
void ReplaceText(_xmlNode* text, std::string_view replacement);

class VRNXMLDOMDocument {
 public:
  VRNXMLDOMDocument();
  VRNXMLDOMDocument(const VRNXMLDOMDocument&) = delete;
  VRNXMLDOMDocument& operator=(const VRNXMLDOMDocument&) = delete;
  ~VRNXMLDOMDocument();

  VRNIDOMElement CreateRoot(std::string_view name);
  VRNIDOMElement Root() const;
  // The whole document, in UTF-8, with its XML declaration and escapes.
  std::string Serialize() const;

 private:
  _xmlDoc* document_;
};

}  // namespace pelorin
