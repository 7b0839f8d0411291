// The export types, through which the host converts between file types. They convert nothing
// themselves: each hands the work to the STEP document type or to the host.
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/step/commands.h"
#include "host/step/tools.h"
#include "translator/import/commands/conversion_context.h"
#include "translator/import/commands/document_type.h"

namespace pelorin {
namespace {

class VRNStpExportTypeManager final
    : public Implements<VRNStpExportTypeManager, VRNIExportTypeManager> {
 public:
  // A STEP file to the host's graphic format.
  HRESULT ExportData(const VRNUnicodeString& input, const VRNUnicodeString& output) override {
    try {
      const ConversionContext context;
      if (const auto converter = NewLateTyped<VRNIExportTypeManager>("prt_wvr")) {
        return converter->ExportData(input, output);
      }
      PutMsgPars({"prt_wvr"}, "VRNStepMsg.AbsentComponent");
    } catch (const std::exception& error) {
      PutError(error);
    }
    return E_FAIL;
  }

  HRESULT ExportDocument(VRNDocument* document, const VRNUnicodeString& target) override {
    if (!document) return E_FAIL;
    const bool to_native = HasExtension(target, kPartType) || HasExtension(target, kProductType) ||
                           document->GetType() == "stp";
    return to_native ? SaveCreatedDocument(*document, target) : SaveAsStep(*document, target);
  }

 private:
  // The file takes the created document's own type, whatever the target's extension.
  static HRESULT SaveCreatedDocument(VRNDocument& step_document, const VRNUnicodeString& target) {
    const ConversionContext context;
    const auto* const opened = step_document.QueryInterface<VRNStpExchangeDocu>();
    if (!opened || !opened->CreatedDocument()) return E_FAIL;
    VRNDocument& created = *opened->CreatedDocument();
    VRNDocumentServices::SaveAs(created, NativePathFor(target, created.GetType()));
    return S_OK;
  }

  // S_FALSE for an XML file whose parts are not files of their own in AP242.
  static HRESULT SaveAsStep(VRNDocument& document, const VRNUnicodeString& target) {
    const auto document_type = NewLateTyped<VRNIConvert>("stp");
    if (!document_type) return E_NOINTERFACE;
    const HRESULT result = document_type->SaveDocumentAs(&document, target);
    if (Failed(result)) return result;
    const bool parts_apart = VRNStepTools::GetAsmForExport() != AssemblyMode::kOneFile &&
                             VRNStepTools::IsAP242Requested();
    return IsXmlPath(target) && !parts_apart ? S_FALSE : S_OK;
  }
};

const Registered<VRNStpExportTypeManager> kExportTypes(
    {.extends = {
         "stp_VRNPart",    "step_VRNPart",    "STP_VRNPart",    "STEP_VRNPart",      //
         "stp_VRNProduct", "step_VRNProduct", "STP_VRNProduct", "STEP_VRNProduct",   //
         "stp_wvr",        "step_wvr",        "STP_wvr",        "STEP_wvr",          //
         "VRNPart_stpZ",   "VRNProduct_stpZ", "stpZ_VRNPart",   "stpZ_VRNProduct",   //
         "VRNPart_stpx",   "VRNProduct_stpx", "VRNPart_stpxZ",  "VRNProduct_stpxZ",  //
     }});

}  // namespace
}  // namespace pelorin
