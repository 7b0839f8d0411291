#pragma once

#include "host/exchange/command_interfaces.h"

namespace pelorin {

// Makes STEP files documents of the host. Once a file is open, the host reaches the native document
// that the import created through this extension; saving goes the other way, by VRNIConvert.
class VRNStpExchangeDocu final : public Implements<VRNStpExchangeDocu, VRNIConvert, VRNIEditor,
                                                   VRNIExchangeDocument, VRNIPersistent, VRNInit> {
 public:
  void InitData() override {}
  VRNBaseUnknown_var GetRootObject(std::string_view interface_name) override;
  bool IsSaveable() override { return true; }
  // A failure leaves what an earlier call has opened.
  void LoadFromFile(const VRNUnicodeString& path) override;
  VRNDocument_var GetEditedObject() override;
  HRESULT CleanUp() override;
  HRESULT SaveDocumentAs(VRNDocument* document, const VRNUnicodeString& target) override;

  // Null until a file has been opened.
  const VRNDocument_var& CreatedDocument() const { return created_document_; }

 private:
  void OpenStepFile(const VRNUnicodeString& path);
  static HRESULT ConvertToStep(VRNDocument* document, const VRNUnicodeString& target);

  VRNDocument_var created_document_;
};

}  // namespace pelorin
