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
  if (HasExtension(main_file.FileName(), "stpZ")) file_names_.Reserve(main_file.name + ".stp");
}

const VRNUnicodeString& ExportRun::FileOf(VRNAsmStpProd& product) {
  if (product.ref_file.empty()) {
    const bool is_kvdoc = product.source.part == PartKind::kKvdoc;
    if (const VRNUnicodeString own = BaseWrittenBack(product); !own.empty()) {
      product.ref_file = file_names_.TakeWrittenBack(own, ".stp");
    } else {
      // Some readers take what follows a "!" for a place inside the file.
      const VRNUnicodeString base = ReplaceAll(BaseNameOf(product), "!", "_");
      product.ref_file = file_names_.Take(base, is_kvdoc ? ".kvdoc" : ".stp");
    }
  }
  return product.ref_file;
}

// In place, a part or a sub-assembly goes back into the file that it was read from, when that
// lies beside the target or, for a part, in a folder below.
VRNUnicodeString ExportRun::BaseWrittenBack(const VRNAsmStpProd& product) const {
  const FileKeeping& keeping = FileKeeping::OfRun();
  if (product.source.part == PartKind::kPart) {
    return keeping.BaseWrittenBack(product.source.read_from, folder, ".stp", PathToWrite,
                                   /*below=*/true);
  }
  if (product.source.part != PartKind::kNone || product.is_a_component) return {};
  const VRNDocument* document = product.product ? product.product->GetDocument() : nullptr;
  if (!document || &document->RootProduct() != product.product.get()) return {};
  return keeping.BaseWrittenBack(document->product_read_from, folder, ".stp", PathToWrite,
                                 /*below=*/false);
}

VRNUnicodeString ExportRun::BaseNameOf(const VRNAsmStpProd& product) const {
  VRNUnicodeString base;
  if (product.source.part == PartKind::kPart) {
    base = VRNSplitPath(product.source.file_name).name;
  } else if (SavesNativeParts(mode) && !product.is_a_component) {
    base = VRNSplitPath(product.product->GetReferenceProduct()->GetDocument()->StorageName()).name;
  }
  return base.empty() ? product.name : base;
}

}  // namespace pelorin
