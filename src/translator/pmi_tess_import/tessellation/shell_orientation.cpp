// How the faces of a faceted solid read as a mesh turn, and whether its shell closes.
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "host/base/text.h"
#include "host/exchange/messages.h"
#include "host/exchange/validation_settings.h"
#include "translator/pmi_tess_import/tessellation/tessellated_representation.h"

namespace pelorin {
namespace {

// A shell's faces as runs between corners, the corners welded where they meet exactly.
class ShellEdges {
 public:
  // The runs of a face's bounds: the outer one about `facing`, its holes the other way.
  void AddFace(const FacetedFace& face, const VRNMathVector& facing) {
    const size_t index = faces_.size();
    std::vector<Run>& runs = faces_.emplace_back();
    for (const Outline& outline : face.outlines) {
      const bool about_facing = Dot(outline.AreaVector(), facing) >= 0;
      const bool forward = about_facing != outline.is_hole;
      const size_t count = outline.points.size();
      for (size_t i = 0; i < count; ++i) {
        const size_t from = Corner(outline.points[i]);
        const size_t to = Corner(outline.points[(i + 1) % count]);
        if (from != to) runs.push_back(forward ? Run{from, to} : Run{to, from});
      }
    }
    for (const Run& run : runs) uses_[Unordered(run)].push_back({index, IsRising(run)});
  }

  void Turn(size_t face) {
    for (Run& run : faces_[face]) {
      for (Use& use : uses_.at(Unordered(run))) {
        if (use.face == face) use.rising = !use.rising;
      }
      std::swap(run.first, run.second);
    }
  }

  // How many of the face's runs settled others run the same way, and how many back.
  std::pair<int, int> Agreement(size_t face, const std::vector<bool>& settled) const {
    int along = 0;
    int back = 0;
    for (const Run& run : faces_[face]) {
      for (const Use& use : uses_.at(Unordered(run))) {
        if (use.face == face || !settled[use.face]) continue;
        ++(use.rising == IsRising(run) ? along : back);
      }
    }
    return {along, back};
  }

  std::vector<size_t> Neighbours(size_t face) const {
    std::vector<size_t> found;
    for (const Run& run : faces_[face]) {
      for (const Use& use : uses_.at(Unordered(run))) {
        if (use.face != face) found.push_back(use.face);
      }
    }
    return found;
  }

  // Whether every run between two corners is run back as often.
  bool Closes() const {
    return std::ranges::all_of(uses_, [](const auto& entry) {
      const auto rising = std::ranges::count_if(entry.second, &Use::rising);
      return 2 * static_cast<size_t>(rising) == entry.second.size();
    });
  }

 private:
  using Run = std::pair<size_t, size_t>;
  struct Use {
    size_t face;
    bool rising;  // from the lower corner to the higher
  };

  struct RunHash {
    size_t operator()(const Run& run) const {
      return std::hash<size_t>()(run.first) ^
             (std::hash<size_t>()(run.second) * 0x9e3779b97f4a7c15);
    }
  };
  struct PointHash {
    size_t operator()(const std::array<double, 3>& p) const {
      const std::hash<double> hash;
      return hash(p[0]) ^ (hash(p[1]) * 0x9e3779b97f4a7c15) ^ (hash(p[2]) * 0xc2b2ae3d27d4eb4f);
    }
  };

  static Run Unordered(const Run& run) { return std::minmax(run.first, run.second); }
  static bool IsRising(const Run& run) { return run.first < run.second; }

  size_t Corner(const VRNMathPoint& p) {
    return corners_.try_emplace({p.x, p.y, p.z}, corners_.size()).first->second;
  }

  std::unordered_map<std::array<double, 3>, size_t, PointHash> corners_;
  std::vector<std::vector<Run>> faces_;
  std::unordered_map<Run, std::vector<Use>, RunHash> uses_;
};

}  // namespace

void VRNDXSTEPTessellatedRepresentation::OrientFacetedShell(const SdaiAppInstance& solid) {
  ShellEdges edges;
  std::vector<bool> settled;
  for (const SdaiAppInstance* face : children_) {
    const std::optional<FacetedFace> read = ReadFacetedLoops(*face, shell_reversed_, nullptr);
    // A face that cannot be read is said to be lost, and leaves its shell unmeasured.
    if (!read) return;
    edges.AddFace(*read, read->Facing());
    settled.push_back(!read->SidesDisagree());
  }
  // A face whose plane and outer bound disagree takes the side on which more of its edges run
  // back along those of its settled neighbours; one that they leave undecided keeps its plane's.
  std::deque<size_t> waiting;
  for (size_t i = 0; i < settled.size(); ++i) {
    if (!settled[i]) waiting.push_back(i);
  }
  while (!waiting.empty()) {
    const size_t face = waiting.front();
    waiting.pop_front();
    if (settled[face]) continue;
    const auto [along, back] = edges.Agreement(face, settled);
    if (along == back) continue;
    settled[face] = true;
    if (along > back) {
      edges.Turn(face);
      faces_by_loop_.insert(children_[face]);
    }
    for (const size_t next : edges.Neighbours(face)) {
      if (!settled[next]) waiting.push_back(next);
    }
  }
  if (!TheValidationSettings().IsOn() || edges.Closes()) return;
  const SdaiAppInstance* shell = solid.GetAttr("OUTER").AsInstance();
  if (IsKindOf(shell, "ORIENTED_CLOSED_SHELL")) {
    shell = shell->GetAttr("CLOSED_SHELL_ELEMENT").AsInstance();
  }
  if (!shell || !open_shells_.insert(shell).second) return;
  PutMsgPars({"", Concat("Shell ", shell->GetInstanceLabel(), " does not close")},
             "VRNStepMsg.Imp.GeometryNotMeasured");
}

}  // namespace pelorin
