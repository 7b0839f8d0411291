// The writer of one AP242 XML output file: the parts, versions and views of its products, the
// occurrences between them, their property values, and the saving of the file.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "host/document/product.h"
#include "translator/xml_export/dom_writer_service.h"

namespace pelorin {

// The elements written for one product.
struct PartElements {
  VRNIDOMElement part;
  VRNIDOMElement version;
  VRNIDOMElement view;
};

class VRNStepXMLWriterPS {
 public:
  // Writes the document's skeleton at once.
  explicit VRNStepXMLWriterPS(VRNIExchangeLogError_var log);
  VRNStepXMLWriterPS(const VRNStepXMLWriterPS&) = delete;
  VRNStepXMLWriterPS& operator=(const VRNStepXMLWriterPS&) = delete;

  void SetFileName(VRNUnicodeString name) { file_name_ = std::move(name); }
  const VRNUnicodeString& FileName() const { return file_name_; }
  // The product whose file this is; a parent file refers to it by this product.
  void SetProduct(VRNProduct* product) { product_ = product; }
  VRNProduct* Product() const { return product_; }
  // An inactive writer writes the skeletons of its products only, and saves nothing.
  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }

  // Writes the product, a reference product, and gives its view. `geometry_file` is the path
  // that its geometry is referred to by; empty when it has none. 1 when the writer is inactive.
  HRESULT WriteProduct(VRNProduct& product, VRNIDOMElement& view,
                       const VRNUnicodeString& geometry_file);
  // Kind "geometry" or "assembly"; E_FAIL for another.
  HRESULT WriteDocumentAssignment(VRNIDOMElement owner, std::string_view path,
                                  std::string_view kind);

  // The view in this document that stands for the product of another writer's file, written
  // once per product id and version. 1, giving null, when this writer is inactive.
  HRESULT ReferenceSubAssembly(const VRNStepXMLWriterPS& child, VRNIDOMElement& view);
  // The occurrence `instance` of the child view's product in the parent view. Both views are of
  // this document. 1, giving null, when this writer is inactive.
  HRESULT WriteOccurrence(VRNIDOMElement parent_view, VRNIDOMElement child_view,
                          VRNProduct& instance, VRNIDOMElement& relationship);

  // Writes the file as the directory followed by its own name, else by `file_name`; compressed
  // as ".stpxZ" when compression is on. 1 when inactive; an inactive writer after success.
  HRESULT Save(std::string_view directory, std::string_view file_name);

 private:
  // What is known of the occurrences that a view holds, so that none is looked for twice.
  struct ViewOccurrences {
    VRNIDOMElement last;  // the last Occurrence, else the InitialContext
    std::unordered_set<VRNUnicodeString> ids;
    std::unordered_map<VRNUnicodeString, int> last_suffix;
  };

  PartElements WritePart(VRNProduct& product);
  void WriteProductData(VRNProduct& product, const PartElements& elements,
                        const VRNUnicodeString& geometry_file);
  // A "CartesianTransformation" below the parent.
  void WritePlacement(VRNIDOMElement parent, const VRNMathTransformation& placement);
  VRNUnicodeString TakeOccurrenceId(ViewOccurrences& view, const VRNUnicodeString& name);
  ViewOccurrences& OccurrencesOf(VRNIDOMElement view);

  // These two state what the view holds when the file is saved (StateWrittenChildren): a child
  // that the file leaves out is none that a reader finds.
  HRESULT WriteNotionalSolidsCentroid(VRNProduct& product, VRNIDOMElement view);
  HRESULT WriteNumberOfChildren(VRNProduct& product, VRNIDOMElement view);
  void StateWrittenChildren();
  HRESULT WriteUserProperties(VRNProduct& product, VRNIDOMElement view);

  // The assembly validation properties of a view, and the occurrences written in it.
  struct StatedChildren {
    VRNStepXMLDOMWriterService::CentreOfMass centroid;
    VRNIDOMElement count_assignment;
    _xmlNode* count = nullptr;
    std::vector<VRNMathTransformation> placements;
  };

  std::unique_ptr<VRNStepXMLDOMWriterService> service_;
  VRNProduct* product_ = nullptr;
  bool active_ = true;
  VRNUnicodeString file_name_;
  VRNIDOMElement container_;
  // By id and version: the two are never joined, so ("P1", "") is not ("P", "1").
  std::unordered_map<VRNUnicodeString, std::unordered_map<VRNUnicodeString, VRNIDOMElement>>
      sub_assembly_views_;
  std::unordered_map<_xmlNode*, ViewOccurrences> view_occurrences_;
  std::unordered_map<_xmlNode*, StatedChildren> stated_children_;  // by view
};

}  // namespace pelorin
