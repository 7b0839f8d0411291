// What the stages of one assembly's export share.
#pragma once

#include "host/base/files.h"
#include "translator/export/structure/export_tables.h"

namespace pelorin {

class ExportRun {
 public:
  ExportRun(SdaiRepo& repository, VRNUnicodeString output_path, AssemblyMode mode);

  // The name of the file that this export gives a product, both to write it and to refer to it.
  // It stays in the output folder, or in a folder below for a part written back in place, and no
  // other product, nor the main file, has it.
  const VRNUnicodeString& FileOf(VRNAsmStpProd& product);
  VRNUnicodeString PathOf(VRNAsmStpProd& product) { return folder + FileOf(product); }

  SdaiRepo& repository;
  const VRNUnicodeString output_path;
  const VRNUnicodeString folder;  // with its final separator
  const AssemblyMode mode;
  ExportTables tables;

 private:
  VRNUnicodeString BaseWrittenBack(const VRNAsmStpProd& product) const;
  VRNUnicodeString BaseNameOf(const VRNAsmStpProd& product) const;

  DistinctFileNames file_names_;
};

}  // namespace pelorin
