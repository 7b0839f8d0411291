// Colours, curve and point styles, the validation values that the file states, and the edge
// lengths that are summed on request.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "host/exchange/messages.h"
#include "host/exchange/tessellation.h"
#include "host/math/points.h"
#include "host/step/presentation/style_reader.h"
#include "host/step/properties/validation_reader.h"
#include "translator/pmi_tess_import/tessellation/tessellated_representation.h"

namespace pelorin {
namespace {

// The names are compared exactly, not by kind, so an instance of a subtype does not count as one
// that can state values. StatedValues turns this answer into nullopt, and the three
// GetValidationProperty overloads turn that into E_FAIL.
bool HasValidationValues(const SdaiAppInstance* node) {
  const std::string_view name = TypeNameOf(node);
  return name == "TESSELLATED_SOLID" || name == "TESSELLATED_SHELL" || name == "TESSELLATED_WIRE";
}

// Without offsets the floats are packed triples: 9 floats make 3 points, starting at 0, 3 and 6.
// With offsets each entry is the index of an x among the floats, not the number of a point: {0, 6}
// joins the floats 0 to 2 with the floats 6 to 8 and leaves out the point between. Each offset
// must therefore leave room for two more floats behind it.
double LengthOf(std::span<const float> points, std::span<const std::uint32_t> offsets) {
  const size_t count = offsets.empty() ? points.size() / 3 : offsets.size();
  return PolylineLength(count, [&](size_t k) {
    const size_t offset = offsets.empty() ? 3 * k : offsets[k];
    return std::array{points[offset], points[offset + 1], points[offset + 2]};
  });
}

}  // namespace

VRNDXSTEPTessellatedRepresentation::~VRNDXSTEPTessellatedRepresentation() {
  // Said once, as the exact road says it.
  std::ranges::sort(loops_closed_twice_);
  // Unique drops only neighbours that are equal, so the sort has to come first. It also puts the
  // lowest entry in front, which the message names as the first: 7, 5, 7 becomes 5, 7 and is told
  // as "2 times, first in #5", while a single entry is told as "#5" alone.
  const auto [end, last] = std::ranges::unique(loops_closed_twice_);
  loops_closed_twice_.erase(end, last);
  if (!loops_closed_twice_.empty()) {
    const VRNUnicodeString first = Concat('#', loops_closed_twice_.front());
    PutMsgPars({loops_closed_twice_.size() == 1
                    ? first
                    : Concat(loops_closed_twice_.size(), " times, first in ", first)},
               "VRNStepMsg.Imp.PolygonClosedTwice");
  }
  if (!SumsTessellatedEdgeLengths()) return;
  PutEdgeLengths(edge_length_, face1_length_, face2_length_);
}

// Adds to the caller's sum and does not reset it, so one sum can run over many edges.
void VRNDXSTEPTessellatedRepresentation::MeasureEdge(std::span<const float> points,
                                                     std::span<const std::uint32_t> offsets,
                                                     double& sum) {
  sum += LengthOf(points, offsets);
}

// A leaf without a colour of its own takes that of its body, shell or set; nothing else inherits.
HRESULT VRNDXSTEPTessellatedRepresentation::GetNodeGraphicProperties(TessNode node, unsigned& red,
                                                                     unsigned& green,
                                                                     unsigned& blue,
                                                                     unsigned& alpha) {
  // The pale blue that a node keeps when neither it, its face nor its parent gives a colour. It is
  // set before any return, so the three colour channels hold a value even where the link or the
  // model fails.
  red = 210;
  green = 210;
  blue = 255;
  unsigned kind = 0;
  const HRESULT result = GetGeometricLink(node, kind);
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance || !source_.model) return result;
  // An edge between faces is drawn black and opaque whatever style the file gives it, so this test
  // must stay ahead of the style look-up.
  if (kind == static_cast<unsigned>(TessGeometry::kEdgeOfFaces)) {
    red = green = blue = 0;
    alpha = 255;
    return S_OK;
  }
  const Style* style = GetPropertieImport(*source_.model, instance->GetInstanceId());
  // An oriented face shows its face, whose colour it takes where it has none of its own.
  const SdaiAppInstance* shown = instance->GetAttr("FACE_ELEMENT").AsInstance();
  // A style that states no colour counts as none here. The face's style then replaces it as a
  // whole, so that the transparency read below belongs to the same style as the colour.
  if (shown && (!style || !style->MainColour()) && instance->IsKindOf("ORIENTED_FACE")) {
    style = GetPropertieImport(*source_.model, shown->GetInstanceId());
  }
  const std::optional<Colour> colour = style ? style->MainColour() : std::nullopt;
  if (!colour) {
    // The call on the parent goes up one level at most: IsChildOfCurrent is false for the current
    // node itself, so the second call cannot come back here.
    if (IsChildOfCurrent(instance)) {
      return GetNodeGraphicProperties(current_node_, red, green, blue, alpha);
    }
    return result;
  }
  red = ByteOf(colour->red);
  green = ByteOf(colour->green);
  blue = ByteOf(colour->blue);
  // The file states transparency and the caller wants opacity, hence the complement: a
  // transparency of 0.25 gives an opacity of 0.75 before it is made a byte. The style is not null
  // here, since a colour was found in it.
  alpha = ByteOf(1 - style->Transparency());
  return S_OK;
}

// The two lists run in parallel: the name and the signature at the same position belong together,
// so an entry must be added to both and in the same order. CallEscapeFunction has to know each
// name that is listed here.
HRESULT VRNDXSTEPTessellatedRepresentation::GetEscapeFunctions(
    VRNListValVRNUnicodeString& names, VRNListValVRNUnicodeString& signatures) {
  names.emplace_back(kCurveStyleFunction);
  names.emplace_back(kPointStyleFunction);
  names.emplace_back(kVisibilityFunction);
  signatures.emplace_back(
      "GetNodeCurveStyle(const void* iNodeID, unsigned int& oPattern, unsigned int& oRatio, "
      "float& Thickness)");
  signatures.emplace_back("GetNodePointStyle(const void* iNodeID, unsigned int& oPointType");
  signatures.emplace_back("GetNodeVisibilityState(const void* iNodeID, unsigned char& oShown)");
  return S_OK;
}

// A line of a wire without a style of its own takes its wire's.
HRESULT VRNDXSTEPTessellatedRepresentation::StyleLookUp(TessNode node,
                                                        std::vector<EscapeValue>& results) {
  unsigned kind = 0;
  const HRESULT result = GetGeometricLink(node, kind);
  const SdaiAppInstance* instance = AsInstance(node);
  const Style* style = instance && source_.model
                           ? GetPropertieImport(*source_.model, instance->GetInstanceId())
                           : nullptr;
  CurveStyle curve;
  // A curve style of the node's own wins even where its geometric link failed. The failure counts
  // only after the wire has been ruled out as a source, and a node that has a link but no style
  // gets the values of a default CurveStyle.
  if (style && style->curve) {
    curve = *style->curve;
  } else if (kind == static_cast<unsigned>(TessGeometry::kLine) && IsChildOfCurrent(instance)) {
    // Ends after one step, as for colours, because the wire is not a child of itself.
    return StyleLookUp(current_node_, results);
  } else if (Failed(result)) {
    return result;
  }
  const LinePattern pattern = PatternOf(curve.font);
  // The order is what the caller unpacks: pattern, ratio, thickness, as the signature in
  // GetEscapeFunctions lists them. The values are appended, so what the caller already has in
  // results stays in front.
  results.insert(results.end(), {pattern.bits, pattern.factor, static_cast<float>(curve.width)});
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::CallEscapeFunction(std::string_view name,
                                                               std::span<const TessNode> arguments,
                                                               std::vector<EscapeValue>& results) {
  // The node is the first argument, and further arguments are ignored. A name that matches none of
  // the functions ends in E_FAIL with results untouched.
  if (arguments.empty()) return E_FAIL;
  const SdaiAppInstance* node = AsInstance(arguments[0]);
  if (name == kCurveStyleFunction) return StyleLookUp(node, results);
  if (name == kPointStyleFunction) {
    const Style* style =
        node && source_.model ? GetPropertieImport(*source_.model, node->GetInstanceId()) : nullptr;
    // Unlike a curve style, a point style is not sought on the parent: a point without one fails,
    // and no default marker is given.
    if (!style || !style->point) return E_FAIL;
    results.emplace_back(static_cast<std::uint32_t>(style->point->marker));
    return S_OK;
  }
  // Hidden as the B-rep reader hides a body: by an INVISIBILITY of the item, of its styled item or
  // representation, or of a layer that holds it.
  if (name == kVisibilityFunction) {
    if (!node || !source_.model) return E_FAIL;
    // Stored as a byte, 1 for shown and 0 for hidden, to match the unsigned char of the signature.
    results.emplace_back(static_cast<std::uint8_t>(
        VRNStepImpVisibilityMngr::IsVisible(*source_.model, node->GetInstanceId())));
    return S_OK;
  }
  return E_FAIL;
}

// Shared by the three overloads below, which differ in the type of value they give. Nothing is
// kept between calls, so each query reads the stated values anew.
std::optional<VRNDXTvp> VRNDXSTEPTessellatedRepresentation::StatedValues(const void* node) const {
  const SdaiAppInstance* instance = AsInstance(node);
  if (!HasValidationValues(instance) || !source_.model) return std::nullopt;
  return VRNStepImpGVP::GetTVP(*source_.model, instance);
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetValidationProperty(const void* node,
                                                                  ValidationProperty kind,
                                                                  VRNMathPoint& value) {
  const std::optional<VRNDXTvp> stated = StatedValues(node);
  if (!stated) return E_FAIL;
  // Points into the local copy of the stated values, which must outlive it. Both a kind that is no
  // centroid and a centroid that is not stated fail, and value is then left as it was.
  const std::optional<VRNMathPoint>* centre =
      kind == ValidationProperty::kCentroid       ? &stated->centroid
      : kind == ValidationProperty::kWireCentroid ? &stated->wire_centroid
                                                  : nullptr;
  if (!centre || !*centre) return E_FAIL;
  value = **centre;
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetValidationProperty(const void* node,
                                                                  ValidationProperty kind,
                                                                  double& value) {
  const std::optional<VRNDXTvp> stated = StatedValues(node);
  if (!stated) return E_FAIL;
  // A kind that is no amount fails, whereas an amount of the right kind that is not stated gives
  // S_FALSE below. S_FALSE is a success code, so a caller must compare with S_OK before it uses
  // value.
  if (kind != ValidationProperty::kArea && kind != ValidationProperty::kLength) return E_FAIL;
  // An amount that the file does not state is none, not 0.
  const std::optional<double>& amount =
      kind == ValidationProperty::kArea ? stated->area : stated->length;
  if (!amount) return S_FALSE;
  value = *amount;
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetValidationProperty(const void* node,
                                                                  ValidationProperty kind,
                                                                  int& value) {
  const std::optional<VRNDXTvp> stated = StatedValues(node);
  if (!stated) return E_FAIL;
  if (kind != ValidationProperty::kFacetCount && kind != ValidationProperty::kSegmentCount) {
    return E_FAIL;
  }
  // The count is held in 64 bits until NarrowStatedCount makes an int of it, so that a plain cast
  // does not wrap a large one into a number that looks valid.
  const std::optional<std::int64_t> count =
      kind == ValidationProperty::kFacetCount ? stated->facets : stated->segments;
  // A stated count is a statement, 0 too; one that is no count, or more than an int holds, is
  // stated all the same, as what it is, and fails.
  if (!count) return S_FALSE;
  value = NarrowStatedCount(*count);
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetEntityName(const void* node,
                                                          VRNUnicodeString& name) {
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance) return E_FAIL;
  name = VRNUnicodeString(instance->GetInstanceTypeName());
  return S_OK;
}

}  // namespace pelorin
