#include "host/xml/sax.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <exception>
#include <new>

#include "host/base/interruption.h"
#include "host/base/scope_exit.h"
#include "host/xml/library.h"

namespace pelorin {
namespace {

using xml::View;

// All that a file's entity references may expand to.
constexpr size_t kExpansionLimit = size_t{16} << 20;
// What the parser is given at a time.
constexpr size_t kPieceSize = size_t{1} << 20;
// libxml2 gives each attribute as local name, prefix, namespace, start and end of the value.
constexpr size_t kAttributeStride = 5;

// One run of libxml2's parser. Its call-backs get the parser's context, which leads back here.
class Parse {
 public:
  explicit Parse(VRNSAXDefaultHandler& handler) : handler_(handler) {}

  HRESULT Run(std::string_view text) {
    if (text.empty()) {
      handler_.Error({1, "the file is empty"});
      return E_FAIL;
    }
    // The parser copies what it is given: it is given the text a piece at a time, and the user is
    // heard between pieces. The first four bytes tell the encoding.
    const size_t start = std::min<size_t>(text.size(), 4);
    const xml::Owned<xmlParserCtxt, xmlFreeParserCtxt> context(
        xmlCreatePushParserCtxt(nullptr, nullptr, text.data(), static_cast<int>(start), nullptr));
    if (!context) throw std::bad_alloc();
    context_ = context.get();
    xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOENT);
    *context_->sax = CallBacks();
    context_->_private = this;
    const ScopeExit free_entities([&] { xmlFreeDoc(context_->myDoc); });  // the document holds them
    // libxml2 raises some errors, such as those of converting the file's encoding, without the
    // parser's context. They belong to this file too, and would otherwise go to standard error.
    const xml::RedirectedErrors redirected(context_, Forward<&Parse::Error>);
    for (size_t at = start; !thrown_ && Succeeded(result_);) {
      const size_t size = std::min(kPieceSize, text.size() - at);
      const bool last = at + size == text.size();
      xmlParseChunk(context_, text.data() + at, static_cast<int>(size), last ? 1 : 0);
      at += size;
      if (last || context_->instate == XML_PARSER_EOF) break;
      StopIfInterruptionAsked();
    }
    if (thrown_) std::rethrow_exception(thrown_);
    return Succeeded(result_) && !context_->wellFormed ? E_FAIL : result_;
  }

 private:
  // Calls a member for libxml2, through whose frames no exception may pass.
  template <auto Member, class... Arguments>
  static void Forward(void* context, Arguments... arguments) {
    auto& parse = *static_cast<Parse*>(static_cast<xmlParserCtxt*>(context)->_private);
    try {
      if (Succeeded(parse.result_)) (parse.*Member)(arguments...);
    } catch (...) {
      parse.thrown_ = std::current_exception();
      parse.Stop(E_FAIL);
    }
  }

  // No call-back loads an external subset or resolves an external entity.
  static xmlSAXHandler CallBacks() {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = xmlSAX2StartDocument;
    sax.internalSubset = xmlSAX2InternalSubset;
    sax.entityDecl = Forward<&Parse::DeclareEntity>;
    sax.getEntity = [](void* context, const xmlChar* name) {
      xmlEntity* const entity = xmlSAX2GetEntity(context, name);
      Forward<&Parse::CountExpansion>(context, entity);
      return entity;
    };
    sax.startElementNs = Forward<&Parse::StartElement>;
    sax.endElementNs = Forward<&Parse::EndElement>;
    sax.characters = sax.cdataBlock = sax.ignorableWhitespace = Forward<&Parse::Characters>;
    sax.serror = Forward<&Parse::Error>;
    return sax;
  }

  void Stop(HRESULT result) {
    result_ = result;
    xmlStopParser(context_);
  }

  void Refuse(VRNUnicodeString reason) {
    handler_.Error({xmlSAX2GetLineNumber(context_), std::move(reason)});
    Stop(E_FAIL);
  }

  void DeclareEntity(const xmlChar* name, int type, const xmlChar* public_id,
                     const xmlChar* system_id, xmlChar* content) {
    if (type != XML_INTERNAL_GENERAL_ENTITY ||
        View(content).find_first_of("&<") != std::string_view::npos) {
      return Refuse(Concat("the entity ", View(name), " is not plain text, and is refused"));
    }
    xmlSAX2EntityDecl(context_, name, type, public_id, system_id, content);
  }

  void CountExpansion(const xmlEntity* entity) {
    expanded_ += entity ? View(entity->content).size() : 0;
    if (expanded_ > kExpansionLimit) Refuse("its entities expand to too much text");
  }

  void StartElement(const xmlChar* local_name, const xmlChar* prefix, const xmlChar* /*uri*/,
                    int /*namespace_count*/, const xmlChar** /*namespaces*/, int attribute_count,
                    int defaulted_count, const xmlChar** fields) {
    StopIfInterruptionAsked();
    attributes_.clear();
    for (int i = defaulted_count; i < attribute_count; ++i, fields += kAttributeStride) {
      attributes_.push_back(
          {View(fields[1]), View(fields[0]), View(fields[3], fields[4] - fields[3])});
    }
    const VRNUnicodeString name = Concat(View(prefix), prefix ? ":" : "", View(local_name));
    const HRESULT result =
        handler_.StartElement({name, attributes_, xmlSAX2GetLineNumber(context_)});
    if (Failed(result)) Stop(result);
  }

  void EndElement(const xmlChar* /*local_name*/, const xmlChar* /*prefix*/,
                  const xmlChar* /*uri*/) {
    handler_.EndElement();
  }

  void Characters(const xmlChar* text, int size) { handler_.Characters(View(text, size)); }

  // What follows a fatal error is only its echo. The parser is not stopped from here, since it is
  // still at work on its input.
  void Error(xmlError* error) {
    if (error->level == XML_ERR_WARNING) return;
    VRNSAXException exception{error->line, xml::ReasonOf(*error)};
    if (exception.line <= 0) exception.line = xmlSAX2GetLineNumber(context_);
    handler_.Error(exception);
    if (error->level == XML_ERR_FATAL) result_ = E_FAIL;
  }

  VRNSAXDefaultHandler& handler_;
  xmlParserCtxt* context_ = nullptr;
  HRESULT result_ = S_OK;
  std::exception_ptr thrown_;
  size_t expanded_ = 0;
  std::vector<VRNSAXAttribute> attributes_;
};

}  // namespace

std::optional<std::string_view> VRNSAXElement::Attribute(std::string_view local_name,
                                                         std::string_view prefix) const {
  for (const VRNSAXAttribute& attribute : attributes) {
    if (attribute.local_name == local_name && attribute.prefix == prefix) return attribute.value;
  }
  return std::nullopt;
}

HRESULT ParseXml(std::string_view text, VRNSAXDefaultHandler& handler) {
  return Parse(handler).Run(text);
}

}  // namespace pelorin
