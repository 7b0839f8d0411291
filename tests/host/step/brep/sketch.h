// Small Part 21 files of exact geometry, and the host's road through them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/document/exact_part.h"
#include "host/step/options.h"
#include "support/exchange_text.h"

namespace pelorin {

// Each operation adds instances and gives "#n". Lengths are in cm and angles in degrees, so that a
// value that is converted wrongly shows.
class Sketch {
 public:
  using Ref = std::string;
  using Refs = std::vector<Ref>;

  static constexpr double kMillimetresPerUnit = 10;
  static constexpr const char* kContext = "#1";
  static constexpr const char* kInchContext = "#2";

  template <class... Pieces>
  Ref Add(const Pieces&... pieces) {
    const Ref name = Next();
    data_ += Concat(name, '=', pieces..., ";\n");
    ++count_;
    return name;
  }
  // The name that the instance after the next `skipped` ones will have.
  Ref Next(int skipped = 0) const { return Concat('#', kFirstNumber + count_ + skipped); }
  static std::string List(const Refs& members);

  Ref Point(double x, double y, double z);
  Ref Point(double u, double v);
  Ref Direction(double x, double y, double z);
  Ref Frame(double x = 0, double y = 0, double z = 0);
  Ref Circle(double radius, double z = 0);
  Ref Line(const Ref& from, const Ref& direction, double magnitude = 1);
  Ref Trimmed(const Ref& curve, double from, double to);
  Ref Patch(const Ref& surface, double u1, double u2, double v1, double v2);
  Ref PCurve(const Ref& surface, const Ref& curve);
  Ref Composite(const Refs& curves, const char* entity = "COMPOSITE_CURVE");
  Ref Set(const Refs& members) { return Add("GEOMETRIC_SET('',", List(members), ")"); }
  // An edge that runs once round a closed curve from that point.
  Ref Ring(const Ref& curve, const Ref& point);
  Ref Loop(const Ref& edge, bool forward = true);
  Ref Face(const Refs& loops, const Ref& surface, bool same_sense = true);
  // The six faces of a cube with a corner at (low, low, low), and a solid of them.
  Refs CubeFaces(double low, double side);
  Ref Solid(const Refs& faces, const char* entity = "MANIFOLD_SOLID_BREP");
  Ref Cube(double low, double side) { return Solid(CubeFaces(low, side), "FACETED_BREP"); }

  Ref Representation(const Refs& items, const char* context = kContext,
                     const char* entity = "SHAPE_REPRESENTATION");
  Ref Map(const Ref& representation, const Ref& origin);
  Ref Mapped(const Ref& map, const Ref& target);
  void Relate(const Ref& first, const Ref& second);
  // A product with that shape; the result is its PRODUCT_DEFINITION_SHAPE.
  Ref Product(const Ref& representation);

  std::string Text(StepEdition edition = StepEdition::kAp242) const;
  ReadFile Read(StepEdition edition = StepEdition::kAp242) const { return ReadText(Text(edition)); }

 private:
  static constexpr int kFirstNumber = 100;

  std::string data_;
  int count_ = 0;
};

// The geometry of a file that holds one part; null when it has none.
std::shared_ptr<const ExactPart> ReadPart(const ReadFile& file);

// Writes it through the exchange engine, into a file that holds little else.
void WritePart(std::shared_ptr<const ExactPart> part, const std::string& path, StepEdition edition,
               OutputUnit unit);

}  // namespace pelorin
