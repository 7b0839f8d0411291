#pragma once

#include <memory>

#include "host/document/document.h"
#include "host/exchange/boundary.h"

namespace pelorin {

// Transcribes the exact geometry of a document into a foreign format.
class VRNExchangeEngine {
 public:
  VRNExchangeEngine(VRNDocument& document, VRNIExchangeInterface_var output);
  VRNExchangeEngine(const VRNExchangeEngine&) = delete;
  VRNExchangeEngine& operator=(const VRNExchangeEngine&) = delete;
  ~VRNExchangeEngine();

  // S_FALSE when the document has no exact geometry. The user is told of whatever is lost.
  HRESULT RunTranscription();

  // What the last transcription made. It goes when the transcription ends, unless its deletion is
  // switched off; it never outlives the engine, which also switches deletion on again.
  static const VRNExchangeMapping* StaticMapping() { return mapping_.get(); }
  static void SetDeleteStaticMapping(bool on) { delete_mapping_ = on; }
  static bool GetDeleteStaticMapping() { return delete_mapping_; }
  static void RemoveResults() { mapping_.reset(); }

 private:
  VRNIExchangeInterface_var input_;
  VRNIExchangeInterface_var output_;

  static std::shared_ptr<const VRNExchangeMapping> mapping_;
  static bool delete_mapping_;
};

}  // namespace pelorin
