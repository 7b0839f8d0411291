// Converts one STEP file at a time, without a user: to a native document, or to Kvdoc.
#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/progress.h"
#include "translator/import/commands/archive.h"
#include "translator/import/commands/conversion_context.h"
#include "translator/import/commands/import_task.h"

namespace pelorin {
namespace {

class VRNStpBatchConvert final : public Implements<VRNStpBatchConvert, VRNIDXConvert> {
 public:
  // The lowered target type picks the route, so "KVDOC" and "kvdoc" are the same. The native route
  // also writes the type of the created document back to the caller through this parameter.
  HRESULT ConvertFile(const VRNUnicodeString& input, const VRNUnicodeString& directory,
                      VRNUnicodeString& target_type) override {
    target_type = ToLower(target_type);
    return target_type == "kvdoc" ? ToKvdoc(input, directory)
                                  : ToNative(input, directory, target_type);
  }

 private:
  static HRESULT ToNative(const VRNUnicodeString& input, const VRNUnicodeString& directory,
                          VRNUnicodeString& target_type) {
    // Declared before the context, so an archive's unpacked files outlast the report and the task
    // that reads them.
    const ArchiveRoot root(VRNGetRealPath(input).value_or(input));
    if (!root.Path()) return E_FAIL;
    const ConversionContext context(Direction::kImport, input);
    const auto task = New<VRNStepToNyro>();
    task->Initialize(*root.Path(), directory);
    // Only an interruption ends the conversion here. After any other result the document itself
    // decides, since a task can report an error and still have created one.
    if (RunTask(*task, ProgressPhase::kReading, *root.Path()) == E_ABORT) return E_FAIL;
    const VRNDocument_var document = task->GetCreatedDocument();
    if (!document) return E_FAIL;

    // The output is named after the input and not after the root inside an archive: gear.stpa
    // gives a document named gear, with its parts under gear.parts. An empty directory puts it
    // beside the input.
    const PathParts source = VRNSplitPath(input);
    target_type = document->GetType();
    // An assembly's parts get a folder, or the document of another input could replace one.
    const VRNDisplayAdvController writing(ProgressPhase::kWriting);
    VRNDisplayAdvController::SetComment(Concat(source.name, '.', target_type));
    VRNDocumentServices::SaveAs(*document,
                                VRNMakePath(directory.empty() ? source.directory : directory,
                                            Concat(source.name, '.', target_type)),
                                source.name + ".parts");
    return S_OK;
  }

  HRESULT ToKvdoc(const VRNUnicodeString& path, const VRNUnicodeString& directory) {
    constexpr const char* kWriterType = "VRNQVEXMCADPRODUCTDOCUMENT";
    // The converter itself serves as the input document, so this route runs no import task and
    // hands the path over as it came, without looking for an archive root. An empty directory is
    // refused because both the generated data and the result are written there.
    const VRNIExchangeInputDocument_var input = this;
    if (directory.empty() || !input) return E_FAIL;
    const ConversionContext context(Direction::kImport, path);
    const auto output = NewLateTyped<VRNIExchangeOutputDocument>(kWriterType);
    if (!output) {
      PutMsgPars({kWriterType}, "VRNStepMsg.AbsentComponent");
      return E_FAIL;
    }
    // Set up before either side is initialized, so both are closed on every later return, the
    // output before the input it imports from.
    const ScopeExit close([&] {
      output->Close();
      input->Close();
    });

    // Any result of the input other than S_OK counts as a failure, even another success code, and
    // the output is then not initialized.
    HRESULT result = input->Initialize(path) == S_OK ? output->Initialize() : E_FAIL;
    if (Failed(result)) return result;
    // The options go in before the import, and a failure to set them skips it.
    result = output->SetConversionOptions({{"Geometry_type", "Tessellated"},
                                           {"QVEX_3D_ANNOTATIONS", "TRUE"},
                                           {"Output_data_format", "kvdoc"},
                                           {"Generated_data_directory", directory}});
    if (Succeeded(result)) result = output->Import(input);
    if (Failed(result)) return result;
    return output->SaveAs(VRNMakePath(directory, VRNSplitPath(path).name + ".kvdoc"));
  }
};

const Registered<VRNStpBatchConvert> kBatchConverter({.extends = {"stp"}});

}  // namespace
}  // namespace pelorin
