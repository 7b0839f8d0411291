// Builds the host's documents from the product structure of an input document.
#pragma once

#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "host/document/document.h"
#include "host/exchange/structure_source.h"

namespace pelorin {

// It builds each product once, however often it is used, and follows references to other files.
// What it cannot build it names to the user, and goes on. It serves one import.
class VRNProductStructureTranslator {
 public:
  struct Computed {
    VRNDXGvp properties;
    ValidationStatus status = ValidationStatus::kNone;  // of the host's checks of single bodies
  };

  // The path is the storage name for the root document; the others are named beside it.
  explicit VRNProductStructureTranslator(VRNUnicodeString path) : path_(std::move(path)) {}

  // For the writers of its parts.
  void SetConversionOptions(NamedTexts options) { options_ = std::move(options); }
  // Gives every sub-assembly a document, where otherwise only those of other files have one.
  void SetNoComponents(bool on) { no_components_ = on; }

  // E_ABORT when the user interrupts. E_FAIL, after an error message, when there is no root or the
  // structure is deeper than kMaxAssemblyDepth.
  HRESULT Import(VRNIExchangeInputDocument& input);

  // Null unless the import succeeded. It is a part when the root is only a reference to one.
  VRNDocument_var GetNyroDocument() const { return result_; }
  // Measures the product with that identifier in the input document; nothing when none was built.
  std::optional<Computed> GetGvpComputed(const VRNUnicodeString& identifier);

 private:
  // Where a product is met.
  struct Place {
    const VRNUnicodeString& file;  // canonical
    VRNDocument* owner;            // of inner components; null when the product needs a document
    int depth;
    bool carries_own_shape = false;
  };
  // File, whether the product refers to it or stands in it, number, identifier and version.
  using Key = std::tuple<VRNUnicodeString, bool, unsigned, VRNUnicodeString, VRNUnicodeString>;

  // These give null for a product that is left out. A product that refers to another file is
  // `source`, and that file's root is its `holder`; any other product is both.
  VRNProduct* Translate(const SourceProduct& source, const Place& place);
  VRNProduct* Build(const SourceProduct& source, const SourceProduct& holder, const Place& place);
  VRNProduct* FollowFile(const SourceProduct& source, const SourceProduct& holder, int depth);
  static VRNProduct* NoteReadFrom(VRNProduct* product, const VRNUnicodeString& file);
  VRNProduct* BuildPart(const SourceProduct& source, const VRNIExchangeInputDocument_var& input,
                        const Place& place);
  VRNProduct& LoadNative(const SourceProduct& source, const VRNUnicodeString& path);
  void AddChildren(VRNProduct& assembly, const SourceProduct& holder,
                   std::vector<VRNIExchangeProductInstance_var> instances, const Place& place);

  VRNProduct& NewProduct(const SourceProduct& source, VRNDocument* owner);
  // An empty product, in place of one whose content could not be had, and why.
  VRNProduct& StandIn(const SourceProduct& source, std::string_view message_key,
                      const VRNUnicodeString& detail);
  // The same for a product whose file could not be read; the product keeps that file's path.
  VRNProduct& StandInForFile(const SourceProduct& source, std::string_view message_key,
                             const VRNUnicodeString& path);
  void NameDocuments();
  const VRNUnicodeString& Canonical(const VRNUnicodeString& path);
  int HeightOf(VRNProduct& product);
  const VRNDXGvp& PropertiesOf(VRNProduct& product);

  VRNUnicodeString path_;
  NamedTexts options_;
  bool no_components_ = false;
  VRNDocument_var result_;

  std::vector<VRNDocument_var> created_;
  std::vector<VRNBaseUnknown_var> kept_;  // until an instance links to them
  std::map<Key, VRNProduct*> built_;      // null while it is being built
  // The files with a structure; null while one is being read.
  std::unordered_map<VRNUnicodeString, VRNProduct*> files_;
  int open_files_ = 0;
  std::unordered_map<VRNUnicodeString, VRNUnicodeString> canonical_paths_;
  std::unordered_map<VRNUnicodeString, VRNProduct*> in_root_file_;  // by identifier
  std::unordered_map<const VRNProduct*, int> heights_;
  std::unordered_map<const VRNProduct*, VRNDXGvp> properties_;
  std::unordered_map<const VRNProduct*, ValidationStatus> statuses_;
};

}  // namespace pelorin
