// A Part 21 file, or one product of it, as the host's exchange framework sees it.
#pragma once

#include <memory>
#include <optional>

#include "host/exchange/annotation_validation.h"
#include "host/exchange/interfaces.h"
#include "host/step/brep/step_interface.h"
#include "host/step/options.h"
#include "translator/import/reader/link_document.h"

namespace pelorin {

class VRNStepSdaiLink;
class VRNStepSdaiQAN;

// A document that only stands in front of the one that reads its file.
class VRNStepFrontDocument : public virtual VRNBaseUnknown {
 public:
  // Null when there is none.
  virtual VRNIExchangeInputDocument_var GetInnerDocument() = 0;
};

// It extends the late types "stp", "step" and "Z", and has the creation name kStepInputDocument.
// It is initialised once: on a path, which makes it a root document, or on another document's link.
class VRNStepInputDocument final
    : public Implements<VRNStepInputDocument, VRNIExchangeInputDocument, VRNStepLinkDocument> {
 public:
  // Who compares the file's validation properties and marks its end in the report.
  enum class Driver : bool { kItself, kImportTask };

  VRNStepInputDocument();
  // Closes it.
  ~VRNStepInputDocument() override;

  // S_FALSE, after an error message, when the file cannot be read.
  HRESULT Initialize(const VRNUnicodeString& path) override;
  HRESULT Initialize(const VRNUnicodeString& path, Driver driver);
  void Initialize(VRNStepSdaiLink& link, int rank) override;

  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override;
  HRESULT GetDocumentPATH(VRNUnicodeString& path) override;
  HRESULT GetDocumentURL(VRNUnicodeString&) override { return S_OK; }
  HRESULT GetDocumentDescription(VRNUnicodeString&) override { return S_OK; }
  // Its messages go to the conversion's error object.
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return E_NOINTERFACE; }
  // Checks the validation properties against what the host built last, so close a part before the
  // next is built. S_FALSE when it was closed before.
  HRESULT Close() override;
  HRESULT SetOption(std::string_view name, std::string_view value) override;

  void SetDriver(Driver driver) { driver_ = driver; }
  bool IsAnAssembly() const { return is_an_assembly_; }
  VRNStepSdaiLink* GetSdaiLink() const override { return link_.get(); }
  // Whether the part was read as a mesh of faceted B-reps alone, and so as exact geometry.
  bool IsExactMesh() const;

 private:
  // The product whose shape it holds; none for a root document, which reads the whole file.
  int ShapeRank() const;

  VRNIExchangeRepresentation_var PartRepresentation(std::string_view kind);
  VRNIExchangeRepresentation_var ReadBoundary();
  VRNIExchangeRepresentation_var ReadTessellation();
  VRNIExchangeRepresentation_var ReadTessellatedAnnotations();
  VRNIExchangeRepresentation_var ReadSemanticAnnotations();
  VRNIExchangeRepresentation_var ReadComposites();

  void CheckFile();

  std::optional<VRNStepOptions> own_options_;  // when it was made outside a conversion
  Var<VRNStepSdaiLink> link_;
  VRNUnicodeString path_;
  int rank_ = -1;
  bool is_an_assembly_ = false;
  bool shares_link_ = false;
  Driver driver_ = Driver::kItself;
  bool closed_ = false;
  std::shared_ptr<GeometryElements> geometry_elements_ = std::make_shared<GeometryElements>();
  std::shared_ptr<VRNStepSdaiQAN> pmi_reader_;
  Var<VRNStepSdaiLink> pmi_link_;  // of the file that the reader reads
  bool annotations_sought_ = false;
  // What the file states of its annotations, when validation is on.
  std::unique_ptr<VRNDXAnnotationSetVP> annotation_checks_;

  VRNIExchangeRepresentation_var product_structure_;
  VRNIExchangeRepresentation_var boundary_;
  VRNIExchangeRepresentation_var tessellation_;
  // Whether the mesh is of faceted B-reps alone, and so exact geometry.
  bool mesh_is_exact_ = false;
  // Whether the mesh holds faceted B-reps beside the file's own meshes, which are not exact.
  bool mesh_mixes_exact_ = false;
  VRNIExchangeRepresentation_var tessellated_annotations_;
  VRNIExchangeRepresentation_var semantic_annotations_;
  VRNIExchangeRepresentation_var composites_;
};

}  // namespace pelorin
