// What the host's exchanges measure of a part for its validation properties. An export task sets
// it from the STEP options and deletes it when it ends, so that the next exchange starts measuring
// everything again.
#pragma once

namespace pelorin {

class VRNDXNyroQVEXOptions {
 public:
  // Made on first use, with everything measured.
  static VRNDXNyroQVEXOptions& GetInstance();
  static void DeleteInstance();

  // Supplementary geometry is all that is no solid: surface models, wireframes, geometric sets.
  void SetQVEXComputeVPonSupplGeom(bool on) { supplementary_ = on; }
  bool GetQVEXComputeVPonSupplGeom() const { return supplementary_; }
  // Hidden geometry is a body or a member of a geometric set that is hidden, or on a hidden
  // layer; a solid stays whole, whatever is said of its faces.
  void SetQVEXComputeVPonHiddenGeom(bool on) { hidden_ = on; }
  bool GetQVEXComputeVPonHiddenGeom() const { return hidden_; }

 private:
  bool supplementary_ = true;
  bool hidden_ = true;
};

}  // namespace pelorin
