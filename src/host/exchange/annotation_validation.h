// PMI validation properties: what a file states about its annotations and saved views, and what
// the reader measured of them. Both are declared by id while a file is read; CompareAllQANVP then
// compares each stated value with its measured one. A value that is absent was not stated.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "host/exchange/journal.h"
#include "host/exchange/validation_properties.h"
#include "host/math/vector.h"

namespace pelorin {

struct ExactPart;
struct MeshTree;
class VRNReport;

// Instance numbers of geometry, and of the items that stand for it.
using LinkStandIns = std::unordered_map<int, std::vector<int>>;

// Each link to a key becomes links to its stand-ins; each link to another item stays.
std::vector<int> WithStandIns(std::span<const int> links, const LinkStandIns& stand_ins);

enum class VRNQANKind : std::uint8_t { kTessellated = 0, kPolyline = 1, kCapture = 3 };

// The values of one annotation, as measured or as stated.
struct AnnotationValues {
  std::optional<int> facets;
  std::optional<int> segments;
  std::optional<VRNMathPoint> curve_centre;
  std::optional<double> surface_area;
  std::optional<double> curve_length;
  std::optional<VRNMathPoint> surface_centre;
};

// What a file states of an annotation besides its own values: those of the geometry it links to.
struct AffectedValues {
  std::vector<int> links;  // instance numbers
  std::optional<double> area;
  std::optional<double> curve_length;
};

struct CaptureValues {
  std::optional<int> annotations;
  std::vector<int> links;
  std::optional<double> area;
  std::optional<double> curve_length;
  bool is_geometry_subset = false;
  bool is_default_view = false;
};

// One object for each part whose annotations are read. Declarations go to the current one.
class VRNDXAnnotationSetVP {
 public:
  // Makes an object the current one while it lives.
  class CurrentScope {
   public:
    explicit CurrentScope(VRNDXAnnotationSetVP& set);
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
    ~CurrentScope();

   private:
    VRNDXAnnotationSetVP* outer_;
  };

  VRNDXAnnotationSetVP() = default;
  VRNDXAnnotationSetVP(const VRNDXAnnotationSetVP&) = delete;
  VRNDXAnnotationSetVP& operator=(const VRNDXAnnotationSetVP&) = delete;

  // Null outside a scope.
  static VRNDXAnnotationSetVP* GetCurrentInstance();

  // The ids are instance numbers; -1 is the part's. A later declaration of an id replaces it.
  void CreateNewQANVP(int id, std::string_view name, std::string_view second_name, VRNQANKind kind);
  void AddComputed_QANVP(int id, const AnnotationValues& values);
  void AddRead_QANVP(int id, const AnnotationValues& values, const AffectedValues& affected);
  void AddComputed_Capture_VP(int id, int annotations);
  void AddRead_Capture_VP(int id, const CaptureValues& values);
  void AddComputed_GlobalQANGraphic_VP(int annotations, int views);
  // Nothing for a count that the file does not state.
  void AddRead_GlobalQANGraphic_VP(std::optional<int> annotations, std::optional<int> views);

  // The part whose geometry the annotations link to: their affected areas and lengths are its.
  static void SetAffectedGeometry(std::shared_ptr<const ExactPart> part);
  // The same for a part that is a mesh, whose faces, edges and lines are linked to by their ids.
  static void SetAffectedMesh(std::shared_ptr<const MeshTree> mesh);

  // How many annotations and saved views of the part arrived in the host's document: the part's
  // counts are compared with these, once they are given.
  static void SetArrived(int annotations, int saved_views);
  // Forgets the part's geometry and what arrived of it.
  static void ForgetPart();

  // The part's geometry arrives as items that stand for those that the file links to.
  void ReplaceLinks(const LinkStandIns& stand_ins);

  // Each comparison goes to the report, as a check of kind "PMI". kNone when nothing is stated.
  ValidationStatus CompareAllQANVP(VRNReport* report);

 private:
  struct Entry {
    VRNUnicodeString name;
    VRNQANKind kind = VRNQANKind::kPolyline;
    AnnotationValues computed;
    std::optional<AnnotationValues> read;
    AffectedValues affected;
    std::optional<int> computed_annotations;
    std::optional<CaptureValues> capture;
  };
  struct Global {
    std::optional<int> annotations;
    std::optional<int> views;
  };

  std::map<int, Entry> entries_;
  Global computed_;
  Global read_;
};

}  // namespace pelorin
