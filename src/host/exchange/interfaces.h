// The exchange interfaces for documents, tasks and product structures. The order of each
// interface's operations is part of the contract between the host and its modules.
#pragma once

#include <cstdint>

#include "host/base/object.h"
#include "host/document/product.h"
#include "host/exchange/messages.h"

namespace pelorin {

// The kinds of representation that an input document is asked for.
constexpr std::string_view kProductStructureKind = "ProductStructureRepresentation";
constexpr std::string_view kBoundaryKind = "BoundaryRepresentation";
constexpr std::string_view kTessellatedKind = "TessellatedRepresentation";
constexpr std::string_view kTessellatedAnnotationKind = "3dTessellatedAnnotationRepresentation";
constexpr std::string_view kSemanticAnnotationKind = "3dSemanticAnnotationRepresentation";
constexpr std::string_view kCompositesKind = "CompositesRepresentation";

class VRNIExchangeProgressTask : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT PerformDXTask() = 0;
};

class VRNIExchangeRepresentation : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetRepresentationType(VRNUnicodeString& kind) = 0;
};
using VRNIExchangeRepresentation_var = Var<VRNIExchangeRepresentation>;

// Tells a representation that was created by name what it is to read.
class VRNIExchangeRepresentationInit : public virtual VRNBaseUnknown {
 public:
  // The source is borrowed.
  virtual HRESULT Initialize(VRNBaseUnknown& source) = 0;
};

// Semantic PMI. Only outside components know what is in it.
class VRNIExchangeSemanticAnnotationRepresentation : public virtual VRNBaseUnknown {};

class VRNIExchangeInputDocument : public virtual VRNBaseUnknown {
 public:
  // Only S_OK means that the file was opened: some documents fail with S_FALSE.
  virtual HRESULT Initialize(const VRNUnicodeString& path) = 0;
  virtual HRESULT GetRepresentation(std::string_view kind,
                                    VRNIExchangeRepresentation_var& representation) = 0;
  virtual HRESULT GetDocumentPATH(VRNUnicodeString& path) = 0;
  virtual HRESULT GetDocumentURL(VRNUnicodeString& url) = 0;
  virtual HRESULT GetDocumentDescription(VRNUnicodeString& description) = 0;
  virtual HRESULT SetLogError(VRNIExchangeLogError_var log) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT SetOption(std::string_view name, std::string_view value) = 0;

  // The representation of that kind, as the given interface; null when there is none.
  template <class Interface = VRNIExchangeRepresentation>
  Var<Interface> Representation(std::string_view kind) {
    VRNIExchangeRepresentation_var representation;
    GetRepresentation(kind, representation);
    return representation;
  }
};
using VRNIExchangeInputDocument_var = Var<VRNIExchangeInputDocument>;

class VRNIExchangeOutputDocument : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT Initialize() = 0;
  virtual HRESULT SetConversionOptions(const NamedTexts& options) = 0;
  virtual HRESULT GetOptionStatus(std::string_view name, int& status, VRNUnicodeString& text) = 0;
  virtual HRESULT Import(const VRNIExchangeInputDocument_var& input) = 0;
  virtual HRESULT SaveAs(const VRNUnicodeString& path) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT SetLogError(VRNIExchangeLogError_var log) = 0;
};
using VRNIExchangeOutputDocument_var = Var<VRNIExchangeOutputDocument>;

// An output document that builds a document of the host.
class VRNIExchangeResultDocument : public virtual VRNBaseUnknown {
 public:
  virtual VRNDocument_var GetResultDocument() = 0;
};

class VRNIExchangeProductInstance;
using VRNIExchangeProductInstance_var = Var<VRNIExchangeProductInstance>;

// Not the values of ProductSource.
enum class ExchangeSource : std::uint8_t { kMade = 0, kBought = 1, kUnknown = 2 };

struct ProductIdentification {
  VRNUnicodeString identifier;
  VRNUnicodeString version;
  VRNUnicodeString definition_id;
  VRNUnicodeString description;
  VRNUnicodeString name;
  ExchangeSource source = ExchangeSource::kUnknown;
};

class VRNIExchangeProduct : public virtual VRNBaseUnknown {
 public:
  // Call GetExternalFilePath first: it resolves the file that this opens.
  virtual HRESULT GetProductDocument(VRNIExchangeInputDocument_var& document) = 0;
  // S_FALSE when a file is named but not found.
  virtual HRESULT GetExternalFilePath(VRNUnicodeString& path) = 0;
  virtual HRESULT GetUniqueId(unsigned& id) = 0;
  // Appends. A product without instances may answer E_FAIL.
  virtual HRESULT GetInstances(std::vector<VRNIExchangeProductInstance_var>& instances) = 0;
  virtual HRESULT GetIdentification(ProductIdentification& identification) = 0;
};
using VRNIExchangeProduct_var = Var<VRNIExchangeProduct>;

class VRNIExchangeProductInstance : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetReferencedProduct(VRNIExchangeProduct_var& product) = 0;
  virtual HRESULT GetInstanceName(VRNUnicodeString& name, VRNUnicodeString& description) = 0;
  // In the parent, in mm.
  virtual HRESULT GetPlacement(VRNMathTransformation& placement) = 0;
};

// Of an occurrence that a reader may make itself: one that the file does not hold, added to carry
// the geometry that its parent assembly holds itself, so that the host's assemblies hold no shape.
// A count of children that the file states leaves it out.
class VRNIExchangeAddedOccurrence : public virtual VRNBaseUnknown {
 public:
  virtual bool CarriesParentShape() = 0;
};

class VRNIExchangeProductRepresentation : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetRootProducts(std::vector<VRNIExchangeProduct_var>& roots) = 0;
};

// How an occurrence looks.
class VRNIExchangeProperty : public virtual VRNBaseUnknown {
 public:
  // S_FALSE when it has no colour of its own.
  virtual HRESULT GetInstanceColor(Colour& colour) = 0;
  virtual bool IsShown() = 0;
  virtual int GetPropertyLevel() = 0;
};

class VRNIExchangeUserProperties : public virtual VRNBaseUnknown {
 public:
  // Appends. S_FALSE when user-defined attributes are switched off.
  virtual HRESULT GetUserProperties(UserProperties& properties) = 0;
};

// The product's own attributes, where VRNIExchangeUserProperties gives those of its part.
class VRNIExchangePLMProperties : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetPLMProperties(UserProperties& properties) = 0;
};

// What is known of an input document as a managed document.
class VRNIExchangeDocumentHeaderInfo : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetDocumentName(VRNUnicodeString& name) = 0;
  virtual HRESULT GetDocumentId(VRNUnicodeString& id) = 0;
  virtual HRESULT GetDocumentModificationDate(VRNUnicodeString& date) = 0;
  virtual HRESULT GetDocumentVersion(VRNUnicodeString& version) = 0;
  virtual HRESULT GetDocumentDescription(VRNUnicodeString& description) = 0;
  virtual HRESULT GetDocumentProperties(NamedTexts& properties) = 0;
};

class VRNIExchangePLMObject : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetOwner(NamedTexts& owner) = 0;
  virtual HRESULT GetModificationDate(VRNUnicodeString& date) = 0;
  virtual HRESULT GetAttributes(NamedTexts& attributes) = 0;
};

}  // namespace pelorin
