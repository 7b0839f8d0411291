/*
 * Holds the single options object behind a static pointer; DeleteInstance invalidates references
 * already handed out, and the next GetInstance builds a new object with defaults.
 */
#include "host/exchange/exchange_options.h"

#include <memory>

namespace pelorin {
namespace {

std::unique_ptr<VRNDXNyroQVEXOptions>& Instance() {
  static std::unique_ptr<VRNDXNyroQVEXOptions> instance;
  return instance;
}

}  // namespace

VRNDXNyroQVEXOptions& VRNDXNyroQVEXOptions::GetInstance() {
  if (!Instance()) Instance() = std::make_unique<VRNDXNyroQVEXOptions>();
  return *Instance();
}

void VRNDXNyroQVEXOptions::DeleteInstance() { Instance().reset(); }

}  // namespace pelorin
