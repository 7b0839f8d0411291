/*
 * Passes a document's exact body to the output and holds the resulting mapping in a static slot
 * shared by all engines, so a second engine's run or destruction discards the first one's result.
 */
#include "host/exchange/engine.h"

namespace pelorin {

std::shared_ptr<const VRNExchangeMapping> VRNExchangeEngine::mapping_;
bool VRNExchangeEngine::delete_mapping_ = true;

VRNExchangeEngine::VRNExchangeEngine(VRNDocument& document, VRNIExchangeInterface_var output)
    : input_(&document), output_(std::move(output)) {}

VRNExchangeEngine::~VRNExchangeEngine() {
  RemoveResults();
  SetDeleteStaticMapping(true);
}

HRESULT VRNExchangeEngine::RunTranscription() {
  // Cleared first, so that S_FALSE or E_FAIL never leaves an earlier mapping behind.
  RemoveResults();
  const VRNIExchangeBody_var body = input_ ? input_->GetBodyStructure() : nullptr;
  if (!body) return S_FALSE;
  mapping_ = output_->PutBody(*body);
  if (!mapping_) return E_FAIL;
  if (delete_mapping_) RemoveResults();
  return S_OK;
}

}  // namespace pelorin
