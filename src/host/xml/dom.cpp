#include "host/xml/dom.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <utility>

#include "host/base/errors.h"
#include "host/base/interruption.h"
#include "host/xml/library.h"

namespace pelorin {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The characters that XML 1.0 lets a document hold.
bool IsXmlCharacter(char32_t code) {
  return code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence that the text begins with, and its character;
// 0 when it begins with none.
std::pair<size_t, char32_t> TakeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return {1, lead};
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size()) return {0, 0};
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (next & 0x3F);
  }
  constexpr std::array<char32_t, 5> kShortest = {0, 0, 0x80, 0x800, 0x10000};
  return code >= kShortest[length] ? std::pair{length, code} : std::pair<size_t, char32_t>{0, 0};
}

// A file that XML readers can read again: a character that XML 1.0 does not allow, or a byte that
// is not UTF-8, becomes U+FFFD.
std::string XmlCharacters(std::string_view text) {
  std::string characters;
  characters.reserve(text.size());
  while (!text.empty()) {
    const auto [length, code] = TakeUtf8(text);
    if (length != 0 && IsXmlCharacter(code)) {
      characters += text.substr(0, length);
    } else {
      characters += kReplacement;
    }
    text.remove_prefix(std::max<size_t>(length, 1));
  }
  return characters;
}

// libxml2 wants its own character type, always UTF-8, and a terminating zero.
class XmlText {
 public:
  explicit XmlText(std::string_view text) : text_(XmlCharacters(text)) {}
  operator const xmlChar*() const { return reinterpret_cast<const xmlChar*>(text_.c_str()); }

 private:
  std::string text_;
};

xmlNode* NewElement(xmlNode* parent, std::string_view name) {
  xmlNode* const node = xmlNewDocNode(parent->doc, nullptr, XmlText(name), nullptr);
  if (!node) throw std::bad_alloc();
  return node;
}

bool IsElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

VRNIDOMElement ElementFrom(xmlNode* node, xmlNode* xmlNode::*next) {
  while (node && !IsElement(node)) node = node->*next;
  return VRNIDOMElement(node);
}

void CollectDescendants(xmlNode* parent, std::string_view name,
                        std::vector<VRNIDOMElement>& found) {
  for (xmlNode* child = parent->children; child; child = child->next) {
    if (!IsElement(child)) continue;
    if (xml::View(child->name) == name) found.emplace_back(child);
    CollectDescendants(child, name, found);
  }
}

}  // namespace

std::string_view VRNIDOMElement::TagName() const { return node_ ? xml::View(node_->name) : ""; }

std::string_view VRNIDOMElement::Attribute(std::string_view name) const {
  if (!node_) return {};
  const xmlAttr* const attribute = xmlHasProp(node_, XmlText(name));
  const xmlNode* const value = attribute ? attribute->children : nullptr;
  return value && value->type == XML_TEXT_NODE ? xml::View(value->content) : "";
}

void VRNIDOMElement::SetAttribute(std::string_view name, std::string_view value) const {
  if (node_ && !xmlSetProp(node_, XmlText(name), XmlText(value))) throw std::bad_alloc();
}

VRNIDOMElement VRNIDOMElement::AppendChild(std::string_view name) const {
  return InsertChildBefore(name, {});
}

VRNIDOMElement VRNIDOMElement::InsertChildBefore(std::string_view name,
                                                 VRNIDOMElement before) const {
  if (!node_) return {};
  xmlNode* const child = NewElement(node_, name);
  if (before && before.node_->parent == node_) {
    xmlAddPrevSibling(before.node_, child);
  } else {
    xmlAddChild(node_, child);
  }
  return VRNIDOMElement(child);
}

_xmlNode* VRNIDOMElement::AppendText(std::string_view text) const {
  if (!node_) return nullptr;
  const std::string characters = XmlCharacters(text);
  xmlNode* const node =
      xmlNewDocTextLen(node_->doc, reinterpret_cast<const xmlChar*>(characters.data()),
                       static_cast<int>(characters.size()));
  if (!node) throw std::bad_alloc();
  // Appending text next to text merges the two and frees the new node.
  xmlNode* const last = node_->last;
  if (last && last->type == XML_TEXT_NODE) {
    xmlNodeAddContentLen(last, node->content, xmlStrlen(node->content));
    xmlFreeNode(node);
    return last;
  }
  return xmlAddChild(node_, node);
}

void VRNIDOMElement::Remove() {
  if (!node_) return;
  xmlUnlinkNode(node_);
  xmlFreeNode(std::exchange(node_, nullptr));
}

VRNIDOMElement VRNIDOMElement::Parent() const {
  return node_ && IsElement(node_->parent) ? VRNIDOMElement(node_->parent) : VRNIDOMElement();
}
VRNIDOMElement VRNIDOMElement::FirstChild() const {
  return node_ ? ElementFrom(node_->children, &xmlNode::next) : VRNIDOMElement();
}
VRNIDOMElement VRNIDOMElement::LastChild() const {
  return node_ ? ElementFrom(node_->last, &xmlNode::prev) : VRNIDOMElement();
}
VRNIDOMElement VRNIDOMElement::NextSibling() const {
  return node_ ? ElementFrom(node_->next, &xmlNode::next) : VRNIDOMElement();
}

std::vector<VRNIDOMElement> VRNIDOMElement::Descendants(std::string_view name) const {
  std::vector<VRNIDOMElement> found;
  if (node_) CollectDescendants(node_, name, found);
  return found;
}

std::string TextOf(_xmlNode* text) {
  return text && text->content ? std::string(xml::View(text->content)) : std::string();
}

void ReplaceText(_xmlNode* text, std::string_view replacement) {
  if (!text) return;
  const std::string characters = XmlCharacters(replacement);
  xmlNodeSetContentLen(text, reinterpret_cast<const xmlChar*>(characters.data()),
                       static_cast<int>(characters.size()));
}

VRNXMLDOMDocument::VRNXMLDOMDocument() : document_(xmlNewDoc(XmlText("1.0"))) {
  if (!document_) throw std::bad_alloc();
}

// A large tree takes seconds to free. It is freed a leaf at a time, so that once the user has asked
// to stop, what is left of it is left for the end of the process, which takes its memory back at
// once.
VRNXMLDOMDocument::~VRNXMLDOMDocument() {
  constexpr size_t kLeavesBetweenPolls = 4096;
  auto* const top = reinterpret_cast<xmlNode*>(document_);
  xmlNode* node = xmlDocGetRootElement(document_);
  for (size_t freed = 0; node && node != top; ++freed) {
    if (freed % kLeavesBetweenPolls == 0 && AreObjectsLeft()) return;
    // The children of an entity reference are the entity's own.
    if (node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
      continue;
    }
    xmlNode* const parent = node->parent;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
    node = parent;
  }
  xmlFreeDoc(document_);
}

VRNIDOMElement VRNXMLDOMDocument::CreateRoot(std::string_view name) {
  xmlNode* const root = xmlNewDocNode(document_, nullptr, XmlText(name), nullptr);
  if (!root) throw std::bad_alloc();
  xmlFreeNode(xmlDocSetRootElement(document_, root));
  return VRNIDOMElement(root);
}

VRNIDOMElement VRNXMLDOMDocument::Root() const {
  return VRNIDOMElement(xmlDocGetRootElement(document_));
}

std::string VRNXMLDOMDocument::Serialize() const {
  std::string text;
  // libxml2 gives up writing when a write fails.
  const auto append = [](void* into, const char* bytes, int size) {
    if (IsInterruptionAsked()) return -1;
    static_cast<std::string*>(into)->append(bytes, size);
    return size;
  };
  // What it says of that failure is the interruption, which the command says.
  const xml::RedirectedErrors unsaid(nullptr, [](void*, xmlError*) {});
  xmlSaveCtxt* const writer =
      xmlSaveToIO(append, nullptr, &text, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_AS_XML);
  const bool written = writer && xmlSaveDoc(writer, document_) >= 0;
  const bool closed = writer && xmlSaveClose(writer) >= 0;
  if (!closed) StopIfInterruptionAsked();
  if (!written || !closed) throw VRNError("The XML document could not be written out.");
  return text;
}

}  // namespace pelorin
