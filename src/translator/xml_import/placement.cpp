/*
 * Turns an occurrence relationship into a transformation in millimetres. The reader tries a matrix
 * on the relationship itself, then a matrix on a nested transformation, then a pair of axis
 * frames, and one flag gathers whether the numbers could be read. The exported function then
 * scales the translation by the length unit of the view, while the rotation, which has no unit,
 * stays as it was read.
 */
#include "translator/xml_import/placement.h"

#include "translator/xml_import/values.h"

namespace pelorin {
namespace {

// The editions of the model name this reference differently.
const VRNStepXMLNode& GeometricRelationship(const VRNStepXMLNode& relationship) {
  for (const char* role : {"GeometricRepresentationRelationshipWithPlacementTransformation",
                           "GeometricRepresentationRelationshipWithCartesianTransformation"}) {
    if (relationship / role) return relationship / role;
  }
  return relationship / "GRRContainer" / "GeometricRepresentationRelationship";
}

class PlacementReader {
 public:
  VRNMathTransformation Read(const VRNStepXMLNode& relationship) {
    if (HasMatrix(relationship)) return Matrix(relationship);
    const VRNStepXMLNode& geometric = GeometricRelationship(relationship);
    // A missing geometric node counts as no placement and not as a broken one, so the whole flag
    // stays true here.
    if (!geometric || geometric.GetType().ends_with("WithSameCoordinateSpace")) return {};
    if (geometric / "Transformation") return Matrix(geometric / "Transformation");
    // Undoes the origin frame, then applies the target frame. With equal axes, an origin at (1, 0,
    // 0) and a target at (5, 0, 0) give a shift of 4 along x.
    return Frame(geometric / "Target") * Frame(geometric / "Origin").RigidInverse();
  }

  bool IsWhole() const { return is_whole_; }

 private:
  static bool HasMatrix(const VRNStepXMLNode& node) {
    return !node.GetAttribute("RotationMatrix").empty() ||
           !node.GetAttribute("TranslationVector").empty();
  }

  // The text lists the matrix column by column.
  VRNMathTransformation Matrix(const VRNStepXMLNode& node) {
    VRNMath3x3Matrix::Coefficients columns = VRNMath3x3Matrix().GetCoef();
    is_whole_ &= ReadNumbers(node.GetAttribute("RotationMatrix"), columns);
    return {VRNMath3x3Matrix(columns).Transposed(), Vector(node, "TranslationVector")};
  }

  VRNMathTransformation Frame(const VRNStepXMLNode& node) {
    return VRNMathTransformation::Frame(Vector(node, "Position"), Direction(node, "Axis"),
                                        Direction(node, "RefDirection"));
  }

  std::optional<VRNMathVector> Direction(const VRNStepXMLNode& node, std::string_view name) {
    // An absent direction is passed on as no value, because a zero vector would point nowhere.
    if (node.GetAttribute(name).empty()) return std::nullopt;
    return Vector(node, name);
  }

  VRNMathVector Vector(const VRNStepXMLNode& node, std::string_view name) {
    std::array<double, 3> v{};
    is_whole_ &= ReadNumbers(node.GetAttribute(name), v);
    return {v[0], v[1], v[2]};
  }

  bool is_whole_ = true;
};

}  // namespace

XmlPlacement ReadPlacement(const VRNStepXMLNode& relationship) {
  PlacementReader reader;
  const VRNMathTransformation stated = reader.Read(relationship);
  const std::string_view unit = GetLengthUnitPrefix(relationship / "NAOUContainer" / "PartView");
  const VRNMathTransformation in_mm(stated.GetMatrix(),
                                    stated.GetVector() * UnitScale(unit, "milli"));
  // Finite input can still overflow when scaled. The unit flag keeps its default of true here, so
  // the caller reports one problem, not two.
  if (!in_mm.IsFinite()) return {.is_whole = false};
  return {in_mm, reader.IsWhole(), IsKnownUnit(unit)};
}

}  // namespace pelorin
