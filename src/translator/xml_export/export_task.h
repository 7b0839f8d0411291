// The task that exports a document of the host to AP242 XML.
#pragma once

#include "host/document/document.h"
#include "host/exchange/interfaces.h"

namespace pelorin {

class VRNNyroToStep final : public Implements<VRNNyroToStep, VRNIExchangeProgressTask> {
 public:
  void Initialize(VRNDocument* document, VRNUnicodeString target);
  // E_FAIL when there is nothing to write, or a file failed. It never throws.
  HRESULT PerformDXTask() override;
  int GetStatus() const { return status_; }

 private:
  HRESULT Export();

  VRNUnicodeString target_;
  VRNDocument_var document_;
  int status_ = 0;
};

}  // namespace pelorin
