#pragma once

#include "host/exchange/interfaces.h"

namespace pelorin {

// An outside component that carries the data of one discipline, such as composites, across.
class VRNIImportApplicativeData : public virtual VRNBaseUnknown {
 public:
  // The output is null in the pass that comes before the part's geometry is written.
  virtual HRESULT Transfer(const VRNIExchangeInputDocument_var& input,
                           const VRNIExchangeOutputDocument_var& output) = 0;
};

}  // namespace pelorin
