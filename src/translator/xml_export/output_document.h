// The AP242 XML writer of the exchange framework: it walks a document's product structure, puts
// each product into the XML file that the assembly mode gives it, and saves those files and a
// Part 21 file for each part's geometry.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "host/base/files.h"
#include "host/exchange/interfaces.h"
#include "host/step/options.h"
#include "translator/xml_export/walker.h"
#include "translator/xml_export/writer_ps.h"

namespace pelorin {

constexpr std::string_view kXmlOutputDocument = "stpexpxml";

// Read once, at load: the output document that writes the parts' geometry files in place of our
// Part 21 export, and the extension of the files that it writes ("stp").
const VRNUnicodeString& GeometryExtension();
const VRNUnicodeString& NamedPartWriter();
// False, and the user told why the target is not written, when those settings cannot serve: the
// extension must be a plain name, never a path, and the named writer never this XML writer, which
// would call itself for each part.
bool ArePartWriterSettingsSound(const VRNUnicodeString& target);

class VRNStepXMLOutputDocument final
    : public Implements<VRNStepXMLOutputDocument, VRNIExchangeOutputDocument>,
      public DataExchangeTranslator {
 public:
  // Reads the assembly mode; call it before Import.
  HRESULT Initialize() override;
  // "ExportHiddenBodiesMode" = "False", or the options' choice of shown occurrences only, leaves
  // hidden occurrences out. Saving a document never calls it, and keeps them.
  HRESULT SetConversionOptions(const NamedTexts& options) override;
  HRESULT GetOptionStatus(std::string_view /*name*/, int& /*status*/,
                          VRNUnicodeString& /*text*/) override {
    return E_NOTIMPL;
  }
  // The input must be a document of the host. E_FAIL when it has no product to write.
  HRESULT Import(const VRNIExchangeInputDocument_var& input) override;
  // Writes every file into the target's folder; E_FAIL when any of them failed, after the
  // others were written.
  HRESULT SaveAs(const VRNUnicodeString& path) override;
  HRESULT Close() override { return S_OK; }
  HRESULT SetLogError(VRNIExchangeLogError_var log) override;
  // No file that the export makes beside it takes the target's name. Call it before Import.
  void ReserveTarget(const VRNUnicodeString& path);

  HRESULT TranslateProduct(VRNProduct& product, const VRNUnicodeString& id, VRNIDOMElement& element,
                           bool document_root) override;
  HRESULT TranslateProductInstance(VRNIDOMElement parent, VRNIDOMElement child,
                                   VRNProduct& instance) override;
  HRESULT LoadProductDocument(VRNProduct& product, VRNDocument& geometry,
                              const VRNUnicodeString& id) override;

 private:
  // One translated product: its element is in the writer's document.
  struct Entry {
    std::shared_ptr<VRNStepXMLWriterPS> writer;
    VRNProduct* product = nullptr;
    bool own_file = false;
    // A part written into its parent's file: its geometry has a file of its own all the same.
    bool geometry_elsewhere = false;
  };
  struct PartFile {
    VRNDocument_var document;
    VRNUnicodeString file_name;  // in the target's folder
  };

  // The modes in which the XML files name the parts' native documents, and write no part file.
  bool NamesNativeFiles() const {
    return mode_ == AssemblyMode::kNativeDocuments || mode_ == AssemblyMode::kNativeReferences;
  }
  // The modes from kNested on, in which products get XML files of their own.
  bool SpreadsOverFiles() const { return static_cast<int>(mode_) > 4; }
  std::shared_ptr<VRNStepXMLWriterPS> NewWriter(VRNProduct& product, const VRNUnicodeString& id);
  // Makes the names of the files beside the target, none of which takes the target's name. Those
  // of files that are written spare the files already there; a root-only file names the files
  // that it does not write as they are.
  void ReserveNames(bool written);
  // Every file that the XML files name is written: all but the root's file alone of an assembly.
  bool SavesEveryFile() const { return mode_ != AssemblyMode::kRootOnly || single_part_; }
  // Whether a reader of the XML files finds the product's file: this export writes it, or it is
  // already there beside the target and holds that product.
  bool IsFileThere(const VRNUnicodeString& file_name, VRNProduct& product) const;
  // Tells the user, once for each product, that the target holds it without what the file holds,
  // when the file of `writer` is written: what an unwritten file leaves out goes without a word.
  void SayLeftOut(const VRNStepXMLWriterPS& writer, VRNProduct& product,
                  const VRNUnicodeString& file_name);
  // The name by which the product's file refers to its geometry; empty when it has none, or when
  // its file is not there.
  VRNUnicodeString GeometryReference(VRNProduct& product) const;
  // The same, for the file of `writer`; a geometry that this file leaves out is told.
  VRNUnicodeString GeometryReferenceIn(const VRNStepXMLWriterPS& writer, VRNProduct& product);
  VRNIDOMElement ViewInParentFile(Entry& parent, const Entry& child);
  void Put(std::string_view key, const VRNUnicodeString& parameter) const;
  HRESULT SavePartFiles(const VRNUnicodeString& directory);
  HRESULT WritePartWithNamedWriter(PartFile& part, const VRNUnicodeString& path);

  VRNDocument_var document_;
  std::vector<PartFile> part_files_;
  std::unordered_map<const VRNProduct*, size_t> part_file_of_;
  std::vector<Entry> entries_;
  std::unordered_map<_xmlNode*, size_t> entry_of_element_;
  std::unordered_set<VRNUnicodeString> names_seen_;
  // The parts that a file holds for products that live in another file.
  std::unordered_map<const VRNStepXMLWriterPS*,
                     std::unordered_map<const VRNProduct*, VRNIDOMElement>>
      local_copies_;
  DistinctFileNames file_names_;
  VRNUnicodeString target_;
  VRNUnicodeString directory_;  // of the target
  std::unordered_set<const VRNProduct*> left_out_;
  // Whether each file beside the target that a product's file might be holds that product.
  mutable std::unordered_map<VRNUnicodeString, bool> holds_product_;
  AssemblyMode mode_ = AssemblyMode::kFilePerPart;
  bool no_xml_for_parts_ = false;
  bool single_part_ = false;
  size_t current_ = 0;  // from 1; 0 before the first product
  VRNIExchangeLogError_var log_;
};

}  // namespace pelorin
