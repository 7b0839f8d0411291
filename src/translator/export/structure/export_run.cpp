#include "translator/export/structure/export_run.h"

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/file_writing.h"

namespace pelorin {

ExportRun::ExportRun(SdaiRepo& repository, VRNUnicodeString output_path, AssemblyMode mode)
    : repository(repository),
      output_path(std::move(output_path)),
      folder(VRNSplitPath(this->output_path).directory),
      mode(mode),
      file_names_(WritesFilesBeside(mode) ? DistinctFileNames(folder, PathToWrite)
                                          : DistinctFileNames()) {
  const PathParts main_file = VRNSplitPath(PathToWrite(this->output_path));
  file_names_.Reserve(main_file.FileName());
  // Compressed files are referred to without their "Z".
  if (main_file.extension == "stpZ") file_names_.Reserve(main_file.name + ".stp");
}

const VRNUnicodeString& ExportRun::FileOf(VRNAsmStpProd& product) {
  if (product.ref_file.empty()) {
    // Some readers take what follows a "!" for a place inside the file.
    const VRNUnicodeString base = ReplaceAll(BaseNameOf(product), "!", "_");
    const bool is_kvdoc = product.source.part == PartKind::kKvdoc;
    product.ref_file = file_names_.Take(base, is_kvdoc ? ".kvdoc" : ".stp");
  }
  return product.ref_file;
}

VRNUnicodeString ExportRun::BaseNameOf(const VRNAsmStpProd& product) const {
  VRNUnicodeString base;
  if (product.source.part == PartKind::kPart) {
    base = VRNSplitPath(product.source.file_name).name;
    // In place, a part goes back into the file beside the target that it was read from.
    if (VRNUnicodeString own = FileKeeping::OfRun().BaseWrittenBack(product.source.read_from,
                                                                    folder, ".stp", PathToWrite);
        !own.empty()) {
      return own;
    }
  } else if (SavesNativeParts(mode) && !product.is_a_component) {
    base = VRNSplitPath(product.product->GetReferenceProduct()->GetDocument()->StorageName()).name;
  }
  return base.empty() ? product.name : base;
}

}  // namespace pelorin
