// How a product says that its shape is in another file.
#pragma once

#include "translator/export/structure/export_run.h"

namespace pelorin {

// AP203 edition 1 has no entities for them.
bool CanWriteExternalRefs();

// Refers to a file in the folder of the one being written. Does nothing in a schema that cannot.
void GenerateExternalRef(SdaiModel& model, const VRNAsmStpProd& product, std::string_view file_name,
                         std::string_view format);

// Refers to the STEP or Kvdoc file that the export gives a part.
void ReferToPartFile(ExportRun& run, SdaiModel& model, VRNAsmStpProd& part);

// The name of the part's own document, without its folder. The user is told when it has none.
VRNUnicodeString GetPartRefName(const VRNAsmStpProd& part);

enum class ReferencedFile : std::uint8_t { kOther = 0, kPart = 1, kProduct = 2 };

struct ReferenceName {
  VRNUnicodeString name;
  ReferencedFile file = ReferencedFile::kOther;
};

// All that is known of an instance whose product could not be loaded.
ReferenceName GetProductNameFromReferencePath(VRNProduct& instance);

}  // namespace pelorin
