/*
 * Turns a finished model into a Part 21 file, plain or compressed, and reads such files back to
 * see which product they are about. WriteModelFile settles the target with PathToWrite, warns
 * about an odd name, then writes directly or through a temporary file. A failed write surfaces as
 * an exception, not as a result to test. HoldsAsRoot is the reading side and answers from the set
 * that RootProductIds collects.
 */
#include "translator/export/structure/file_writing.h"

#include <set>
#include <unordered_set>

#include "host/base/compression.h"
#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/naming_filter.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/exchange/statistics.h"
#include "host/sdai/part21.h"
#include "host/sdai/sdai.h"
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

// The model is first written in full to a temporary plain file and then compressed to the target.
// The final path is passed along as the one to show, so that the user does not meet the temporary
// name.
void WriteCompressed(const SdaiModel& model, std::string_view path) {
  const TemporaryDirectory folder;
  const VRNUnicodeString plain = folder.PathOf("model");
  WritePlain(model, plain, path);
  const ScopedTimer timer(Timer::kCompress);
  VRNSysCompressFile(plain, path, kCompressionLevel);
}

// The ids of the products whose definitions no assembly of the file uses.
std::set<VRNUnicodeString> RootProductIds(std::string_view path) {
  // This must stay in scope as long as the view `file`, which points into the path it holds.
  std::optional<UnpackedFile> unpacked;
  if (HasExtension(path, "stpZ")) {
    unpacked.emplace(path, "stp", VRNStepOptions::InForce().reading.unpack_limit);
  }
  const std::string_view file = unpacked ? std::string_view(unpacked->Path()) : path;
  SdaiModel model("ROOTS", InfoOf(ReadPart21Edition(file)).dictionary);
  ReadPart21(model, file, [](double) { return !VRNDisplayAdvController::IsInterrupted(); });
  // A definition that some usage names as its related one is a child. If A uses B and C, the set
  // holds B and C, and only A is left as a root.
  std::unordered_set<const SdaiAppInstance*> used;
  for (const SdaiAppInstance* usage : model.GetEntityExtent("NEXT_ASSEMBLY_USAGE_OCCURRENCE")) {
    used.insert(usage->GetAttr("RELATED_PRODUCT_DEFINITION").AsInstance());
  }
  // Being a set, it counts two unused definitions of one product as a single root when their ids
  // are equal.
  std::set<VRNUnicodeString> ids;
  for (const SdaiAppInstance* definition : model.GetEntityExtent("PRODUCT_DEFINITION")) {
    if (used.contains(definition)) continue;
    ids.insert(definition->GetAttr("FORMATION").GetAttr("OF_PRODUCT").GetAttr("ID").Text());
  }
  return ids;
}

}  // namespace

VRNUnicodeString PathToWrite(std::string_view path) {
  VRNUnicodeString result(path);
  // The native extension must go first, because the compression step looks for ".stp": with both
  // settings on, a.VRNPart becomes a.stp and then a.stpZ.
  if (IsCacheOn() && (path.ends_with(".tamb") || path.ends_with(".VRNPart"))) {
    result = WithExtension(path, "stp");
  }
  if (VRNStepTools::AreZipSTEPAuthorized() && result.ends_with(".stp")) result += 'Z';
  return result;
}

bool HoldsAsRoot(std::string_view file, std::string_view id) {
  if (FileKeeping::OfRun().IsInput(file)) return false;
  try {
    const std::set<VRNUnicodeString> roots = RootProductIds(file);
    return roots.size() == 1 && *roots.begin() == id;
  } catch (const VRNInterrupted&) {
    // An interruption leaves the question unanswered, so it goes on to the caller instead of
    // counting as "no".
    throw;
  } catch (const VRNError&) {
    return false;  // not a file that a reader can take for the product's
  }
}

std::optional<VRNUnicodeString> CheckAndCorrectSaveName(std::string_view path) {
  if (IsAValidFileName(path)) return VRNUnicodeString(path);
  const PathParts parts = VRNSplitPath(path);
  const auto filter =
      VRNNamingFilter::LoadFilter(VRNStepOptions::InForce().writing.conversion_table);
  if (const auto name = filter.ChangeName(parts.FileName()); name && IsAValidFileName(*name)) {
    return VRNMakePath(parts.directory, *name);
  }
  // The fallback starts again from the original file name, not from what the filter made of it:
  // a:b.stp becomes a_b.stp. The folder is kept as it is.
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
