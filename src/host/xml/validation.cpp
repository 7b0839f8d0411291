/*
 * Checks a text against an XML schema with libxml2's streaming validator and hands what it finds
 * to the caller's handler. The schema is loaded first, with a process-wide entity loader in place
 * for just that time, and the text is then served to the validator in pieces from memory. Errors
 * from both steps gather in one list through the same call-back, and the handler hears them after
 * libxml2 has returned. Since the loader and its folder are globals, two schemas must not be
 * loaded at once.
 */
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <utility>

#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/scope_exit.h"
#include "host/xml/library.h"
#include "host/xml/sax.h"

namespace pelorin {
namespace {

using Schema = xml::Owned<xmlSchema, xmlSchemaFree>;

// libxml2's loader is one function for the whole process, with no argument of the caller's.
VRNUnicodeString schema_folder;

xmlParserInput* LoadBesideSchema(const char* url, const char* id, xmlParserCtxt* context) {
  // Only the file name of `url` counts: "common/types.xsd" is sought as types.xsd in the schema's
  // own folder.
  const VRNUnicodeString beside = schema_folder + VRNSplitPath(url ? url : "").FileName();
  return IsAReadableFile(beside) ? xmlNewInputFromFile(context, beside.c_str())
                                 : xmlNoNetExternalEntityLoader(url, id, context);
}

void Collect(void* errors, xmlError* error) {
  if (error->level == XML_ERR_WARNING) return;
  VRNSAXException exception{error->line, xml::ReasonOf(*error)};
  if (error->code == XML_SCHEMAV_CVC_ELT_1) {
    // The message begins "Element '{namespace}name'".
    const std::vector<std::string_view> quoted = Split(exception.message, "'");
    // For "Element '{urn:a}part': ..." the second piece is "{urn:a}part", which gives "part".
    // Without a namespace, find answers npos, and npos + 1 is 0, so the whole name is kept. This
    // must come before the move below, since the pieces are views into the message.
    if (quoted.size() > 1) exception.undeclared_root = quoted[1].substr(quoted[1].find('}') + 1);
  }
  static_cast<std::vector<VRNSAXException>*>(errors)->push_back(std::move(exception));
}

// The text as the validator reads it, piece by piece. The reading ends early when the user asks to
// stop.
struct ValidatedText {
  std::string_view text;
  const std::function<void(std::size_t checked)>& progress;
  std::size_t served = 0;

  static int Read(void* context, char* buffer, int length) {
    auto& self = *static_cast<ValidatedText*>(context);
    // A negative answer tells libxml2 that the read failed; ValidateXml then throws before that
    // failure can be reported as an error of the text.
    if (IsInterruptionAsked()) return -1;
    const std::string_view piece =
        self.text.substr(self.served, static_cast<std::size_t>(std::max(length, 0)));
    std::ranges::copy(piece, buffer);
    self.served += piece.size();
    if (self.progress) self.progress(self.served);
    // Ten bytes read four at a time are served as 4, 4, 2 and then 0, which libxml2 takes as the
    // end.
    return static_cast<int>(piece.size());
  }
};

Schema LoadSchema(const VRNUnicodeString& path) {
  schema_folder = VRNSplitPath(path).directory;
  const ScopeExit restore(
      [loader = xmlGetExternalEntityLoader()] { xmlSetExternalEntityLoader(loader); });
  xmlSetExternalEntityLoader(LoadBesideSchema);
  const xml::Owned<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> parser(
      xmlSchemaNewParserCtxt(path.c_str()));
  return Schema(xmlSchemaParse(parser.get()));
}

}  // namespace

void ValidateXml(std::string_view text, const VRNUnicodeString& schema_path,
                 VRNSAXDefaultHandler& handler,
                 const std::function<void(std::size_t checked)>& progress) {
  std::vector<VRNSAXException> errors;
  const xml::RedirectedErrors redirected(&errors, Collect);

  const Schema schema = LoadSchema(schema_path);
  if (!schema) {
    const VRNUnicodeString reason = errors.empty() ? "" : ": " + errors.front().message;
    return handler.Error({1, Concat("the schema ", schema_path, " cannot be loaded", reason)});
  }
  // What was raised while a usable schema loaded is not an error of the text.
  errors.clear();
  const xml::Owned<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validator(
      xmlSchemaNewValidCtxt(schema.get()));
  xmlSchemaSetValidStructuredErrors(validator.get(), Collect, &errors);
  ValidatedText validated{.text = text, .progress = progress};
  xmlParserInputBuffer* const input =  // the validator frees it
      xmlParserInputBufferCreateIO(ValidatedText::Read, nullptr, &validated,
                                   XML_CHAR_ENCODING_NONE);
  xmlSchemaValidateStream(validator.get(), input, XML_CHAR_ENCODING_NONE, nullptr, nullptr);
  StopIfInterruptionAsked();
  for (const VRNSAXException& error : errors) handler.Error(error);
}

}  // namespace pelorin
