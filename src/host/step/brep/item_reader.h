// Reads the points, curves, surfaces and topology of a model into a shape.
#pragma once

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/base/scope_exit.h"
#include "host/document/exact_part.h"
#include "host/sdai/model.h"
#include "host/step/brep/source.h"

namespace pelorin::brep {

// The row that each instance of a model was last read into. It is made once for the model: a part
// takes new stamps, so nothing has to be cleared between parts.
struct RowsRead {
  struct Entry {
    uint32_t stamp = 0;  // says for which part, and in which space
    uint32_t row = 0;
    geometry::ItemKind kind = geometry::ItemKind::kNone;
    uint8_t height = 0;  // of the definitions below it
  };

  explicit RowsRead(const SdaiModel&) {}

  std::vector<Entry> entries;
  uint32_t last_stamp = 0;
};

// An instance is read once, so what is shared stays shared. Each operation throws Unreadable.
class ItemReader {
 public:
  using Losses = std::vector<geometry::InstanceNumber>;

  ItemReader(SdaiModel& model, ExactPart& part);

  geometry::PointId ReadPoint(Source source);
  geometry::CurveId ReadCurve(Source source);
  geometry::SurfaceId ReadSurface(Source source);
  geometry::VertexId ReadVertex(Source source);
  geometry::Oriented<geometry::Edge> ReadEdge(Source source);
  geometry::Oriented<geometry::Face> ReadFace(Source source);
  // The faces that cannot be read are left out, and added to `lost`.
  geometry::Oriented<geometry::Shell> ReadShell(Source source, Losses& lost);
  geometry::WireId ReadWire(Source source);

  geometry::Label LabelOf(Source source);

  // The polygons read whose last point lies where their first does: how many, and the first.
  struct RepeatedCorners {
    size_t loops = 0;
    geometry::InstanceNumber first = 0;
  };
  const RepeatedCorners& ClosedTwice() const { return closed_twice_; }
  // Whether the instance is in the shape already.
  bool WasRead(const SdaiAppInstance& instance) const {
    return rows_.entries[instance.Index()].stamp >= first_stamp_;
  }

  // Runs `read`. When that fails, the item is noted in `lost` and among the part's losses.
  template <class Read>
  void ReadOrLose(std::string_view what, geometry::InstanceNumber number, Losses& lost, Read read) {
    try {
      read();
    } catch (const Unreadable& failure) {
      lost.push_back(number);
      part_.losses.push_back(
          {number, Concat(what, " #", number, " is left out: ", failure.what())});
    }
  }
  // The same for a member of the owner's list, which `read` is given; and for each member.
  template <class Read>
  void ReadOrLose(std::string_view what, Source owner, SdaiString list, SdaiPrimitiveH member,
                  Losses& lost, Read read) {
    const SdaiAppInstance* instance = member.AsInstance();
    const geometry::InstanceNumber number = instance ? instance->GetInstanceId() : owner.Number();
    ReadOrLose(instance ? what : "A member of", number, lost,
               [&] { read(owner.Follow(list, member)); });
  }
  template <class Read>
  void ReadEachOrLose(std::string_view what, Source owner, SdaiString list, Losses& lost,
                      Read read) {
    for (const SdaiPrimitiveH member : owner[list].AsAggregate()) {
      ReadOrLose(what, owner, list, member, lost, read);
    }
  }

 private:
  // The row that `read` gave for the instance. A cycle shows as nesting without end.
  template <class Row, class Read>
  geometry::Index<Row> Once(Source source, Read read) {
    RowsRead::Entry& entry = rows_.entries[source.instance().Index()];
    const uint32_t stamp = StampOf(source.space());
    if (entry.stamp != stamp || entry.kind != geometry::kKindOf<Row>) {
      Reach(source, depth_ + 1);
      const int deepest_outside = std::exchange(deepest_, ++depth_);
      const ScopeExit leave([&] {
        --depth_;
        deepest_ = deepest_outside;
      });
      const geometry::Index<Row> index = read();
      entry = {stamp, index.value, geometry::kKindOf<Row>, static_cast<uint8_t>(deepest_ - depth_)};
    }
    Reach(source, depth_ + 1 + entry.height);
    return {entry.row};
  }
  void Reach(Source source, int depth);
  uint32_t StampOf(const Space& space);

  geometry::Curve::Geometry ReadCurveGeometry(Source source);
  geometry::TrimmedCurve ReadTrimmedCurve(Source source);
  geometry::CompositeCurve ReadCompositeCurve(Source source);
  geometry::OffsetCurve ReadOffsetCurve(Source source);
  geometry::PCurve ReadPCurve(Source source);
  geometry::SurfaceCurve ReadSurfaceCurve(Source source);
  std::optional<std::variant<geometry::CurveId, geometry::SurfaceId>> ReadAssociated(Source source);
  geometry::Surface::Geometry ReadSurfaceGeometry(Source source);
  geometry::TrimmedSurface ReadTrimmedSurface(Source source);
  geometry::LoopId ReadLoop(Source source);
  geometry::FaceId ReadPlainFace(Source source);
  geometry::ShellId ReadPlainShell(Source source);

  ExactPart& part_;
  geometry::Shape& shape_;
  RowsRead& rows_;
  const uint32_t first_stamp_;
  std::vector<Space> spaces_;  // by stamp, from the first on
  std::unordered_map<std::string_view, geometry::NameId> names_;
  std::unordered_map<uint32_t, Losses> lost_faces_;  // by shell
  int depth_ = 0;
  int deepest_ = 0;
  int associations_open_ = 0;
  RepeatedCorners closed_twice_;
};

}  // namespace pelorin::brep
