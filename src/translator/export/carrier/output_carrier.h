// How an open model reaches an outside component that writes its own content into it.
#pragma once

#include "host/exchange/interfaces.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;
class VRNSTEPInterface;

// A model, and the instances that anchor a part in it. All are borrowed.
struct CarriedPart {
  SdaiModel* model = nullptr;
  SdaiAppInstance* product_definition = nullptr;
  SdaiAppInstance* product_context = nullptr;
  SdaiAppInstance* context = nullptr;
  SdaiAppInstance* application_context = nullptr;
  VRNSTEPInterface* step_interface = nullptr;  // null when no B-rep was written
};

// An output document that exports nothing: the components' interfaces ask for one.
class VRNStepOutputDocTmp final
    : public Implements<VRNStepOutputDocTmp, VRNIExchangeOutputDocument> {
 public:
  HRESULT InitOutput(const CarriedPart& part) {
    part_ = part;
    return S_OK;
  }
  // Fills `part`, and answers E_FAIL all the same: readers do not test the result.
  HRESULT GetData(CarriedPart& part) const {
    part = part_;
    return E_FAIL;
  }

  HRESULT Initialize() override { return E_FAIL; }
  HRESULT SetConversionOptions(const NamedTexts&) override { return E_FAIL; }
  HRESULT GetOptionStatus(std::string_view, int&, VRNUnicodeString&) override { return E_FAIL; }
  HRESULT Import(const VRNIExchangeInputDocument_var&) override { return E_FAIL; }
  HRESULT SaveAs(const VRNUnicodeString&) override { return E_FAIL; }
  HRESULT Close() override { return E_FAIL; }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return E_FAIL; }

 private:
  CarriedPart part_;
};

}  // namespace pelorin
