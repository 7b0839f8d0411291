#include "translator/export/structure/file_writing.h"

#include "host/base/compression.h"
#include "host/base/files.h"
#include "host/base/naming_filter.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/statistics.h"
#include "host/step/tools.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

constexpr int kCompressionLevel = 5;

// The caller expects the file where it asked for it, so a better name is only offered.
void CheckName(const VRNUnicodeString& path) {
  const std::optional<VRNUnicodeString> corrected = CheckAndCorrectSaveName(path);
  if (corrected && corrected != path) PutMsgPars({path, *corrected}, "VRNStepMsg.Exp.OddFileName");
}

void WritePlain(const SdaiModel& model, std::string_view path, std::string_view shown_path) {
  if (VRNStepTools::WriteExchangeStructure(model, path, shown_path)) return;
  Trace(4, "<E> VRNAsmToStepMonitorBase: la generation du fichier a echoue\n");
  throw ExportStopped();
}

void WriteCompressed(const SdaiModel& model, std::string_view path) {
  const TemporaryDirectory folder;
  const VRNUnicodeString plain = folder.PathOf("model");
  WritePlain(model, plain, path);
  const ScopedTimer timer(Timer::kCompress);
  VRNSysCompressFile(plain, path, kCompressionLevel);
}

}  // namespace

VRNUnicodeString PathToWrite(std::string_view path) {
  VRNUnicodeString result(path);
  if (IsCacheOn() && (path.ends_with(".tamb") || path.ends_with(".VRNPart"))) {
    result = WithExtension(path, "stp");
  }
  if (VRNStepTools::AreZipSTEPAuthorized() && result.ends_with(".stp")) result += 'Z';
  return result;
}

bool IsReferredFileThere(std::string_view path) {
  return IsAReadableFile(path) || IsAReadableFile(Concat(path, 'Z'));
}

std::optional<VRNUnicodeString> CheckAndCorrectSaveName(std::string_view path) {
  if (IsAValidFileName(path)) return VRNUnicodeString(path);
  const PathParts parts = VRNSplitPath(path);
  const auto filter =
      VRNNamingFilter::LoadFilter(VRNStepOptions::InForce().writing.conversion_table);
  if (const auto name = filter.ChangeName(parts.FileName()); name && IsAValidFileName(*name)) {
    return VRNMakePath(parts.directory, *name);
  }
  const VRNUnicodeString name = ReplaceAll(ReplaceAll(parts.FileName(), ":", "_"), "\"", "_");
  if (!IsAValidFileName(name)) return std::nullopt;
  return VRNMakePath(parts.directory, name);
}

void WriteModelFile(const SdaiModel& model, std::string_view path) {
  const ScopedTimer timer(Timer::kWriteFile);
  const VRNUnicodeString target = PathToWrite(path);
  CheckName(target);
  if (VRNStepTools::AreZipSTEPAuthorized()) {
    WriteCompressed(model, target);
  } else {
    WritePlain(model, target, target);
  }
}

}  // namespace pelorin
