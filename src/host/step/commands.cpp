#include "host/step/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/scope_exit.h"
#include "host/document/file_references.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/native_documents.h"
#include "host/exchange/progress.h"
#include "host/step/options.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

std::optional<std::string_view> StepTypeOf(std::string_view path) {
  for (const std::string_view type : {"stp", "step", "stpZ", "stpa", "stpx", "stpxZ"}) {
    if (HasExtension(path, type)) return type;
  }
  return std::nullopt;
}

// Throws the VRNError of a target that cannot be written. Drafts beside the target, and the parts'
// files, lie in its folder; a folder that changes during the work is still found when writing.
void ExpectWritable(const VRNUnicodeString& target) { static_cast<void>(OutputFile(target)); }

// Runs a command. A host error or an interruption gives `failure`, and a message.
template <class Result, class Command>
Result Guarded(Result failure, Command command) {
  try {
    Result result = command();
    if (!VRNDisplayAdvController::IsInterrupted()) return result;
  } catch (const std::exception& error) {
    PutError(error);
  }
  return failure;
}

// Publishes the files that `save` writes only if it succeeds and is not interrupted; the report
// names each. Once they are published the work is done: an interruption that comes later changes
// nothing, since an interrupted run promises that its targets are as they were. An error of
// publishing names the input, as the messages of the conversion do, since it names a target alone.
HRESULT Transacted(const VRNUnicodeString& input, auto save) {
  std::optional<HRESULT> published;
  const HRESULT result = Guarded(E_FAIL, [&] {
    OutputTransaction transaction;
    const HRESULT saved = save();
    if (Failed(saved) || VRNDisplayAdvController::IsInterrupted()) return saved;
    const std::vector<VRNUnicodeString> written = transaction.Targets();
    try {
      transaction.Commit();
    } catch (const VRNInterrupted&) {
      throw;
    } catch (const VRNError& error) {
      throw VRNError(Concat(VRNSplitPath(input).FileName(), ": ", error.what()));
    }
    published = saved;
    for (const VRNUnicodeString& file : written) PutMsgPars({file}, "VRNStepMsg.FileWritten");
    return saved;
  });
  return published.value_or(result);
}

// The files beside the target that the run may replace are those that the target referred to.
void NoteTargets(const VRNUnicodeString& target, std::initializer_list<VRNUnicodeString> paths,
                 bool named = true) {
  std::vector<VRNUnicodeString> referred;
  for (const VRNUnicodeString& path : paths) {
    if (!IsAReadableFile(path)) continue;
    const std::vector<VRNUnicodeString> files =
        FilesReferredToBy(path, VRNStepOptions::InForce().reading.unpack_limit);
    referred.insert(referred.end(), files.begin(), files.end());
  }
  FileKeeping::OfRun().NoteTarget(target, referred, named);
}

// The file that a save under the target writes: a native document keeps its own type.
VRNUnicodeString WrittenPath(const VRNDocument& document, const VRNUnicodeString& target) {
  const std::optional<std::string_view> native_type = NativeTypeOf(target);
  if (!native_type || native_type == kGraphicType) return target;
  return NativePathFor(target, document.GetType());
}

// Notes the file that saving the document under the target writes. One renamed for the
// document's type is a file that the user did not name: false, and the user told, when it is one
// that the run reads, its report, or any file that is there already.
bool NoteWrittenPath(const VRNDocument& document, const VRNUnicodeString& target,
                     std::string_view source) {
  const VRNUnicodeString written = WrittenPath(document, target);
  if (written == target) {
    NoteTargets(target, {target});
    return true;
  }
  const VRNUnicodeString type(document.GetType());
  const FileKeeping& keeping = FileKeeping::OfRun();
  std::error_code error;
  const char* const refusal =
      keeping.IsRead(written)       ? "VRNStepMsg.RenamedTargetIsRead"
      : keeping.IsReserved(written) ? "VRNStepMsg.RenamedTargetIsReport"
      : std::filesystem::exists(std::filesystem::symlink_status(written, error))
          ? "VRNStepMsg.RenamedTargetExists"
          : nullptr;
  if (refusal) {
    PutMsgPars({VRNUnicodeString(source), type, written}, refusal);
    return false;
  }
  NoteTargets(written, {}, false);
  PutMsgPars({VRNUnicodeString(source), type, written}, "VRNStepMsg.OtherNativeType");
  return true;
}

// A document of the file's own type. Files of no known type are tried as Part 21.
VRNDocument_var Load(const VRNUnicodeString& path) {
  if (NativeTypeOf(path)) return OpenNativeDocument(path);
  VRNDocument_var document = VRNDocumentServices::New(StepTypeOf(path).value_or("stp"));
  document->Rename(path);
  Var<VRNIPersistent>(document)->LoadFromFile(path);
  Var<VRNIExchangeDocument>(document)->CleanUp();
  return document;
}

VRNDocument_var NativeOf(const VRNDocument_var& document) {
  return Var<VRNIEditor>(document)->GetEditedObject();
}

Var<VRNIExportTypeManager> ExportType(std::string_view from, std::string_view to) {
  return NewLateTyped<VRNIExportTypeManager>(Concat(from, '_', to));
}

// STEP files hold products, so a lone mesh gets one.
VRNDocument_var AsProduct(VRNDocument& graphic) {
  VRNDocument_var document = VRNDocumentServices::New(kProductType);
  document->Rename(WithExtension(graphic.StorageName(), kProductType));
  VRNProduct& root = document->RootProduct();
  root.Properties() = graphic.RootProduct().Properties();
  if (root.GetPartNumber().empty()) {
    root.Properties().part_number = VRNSplitPath(graphic.StorageName()).name;
  }
  root.AttachShape(&graphic);
  return document;
}

// The nested modes that refer to native parts save them themselves.
bool ExpectsSavedParts(AssemblyMode mode) {
  return mode == AssemblyMode::kNativeDocuments || mode == AssemblyMode::kNativeReferences;
}

HRESULT SaveAsStep(VRNDocument& document, const VRNUnicodeString& target) {
  if (document.GetType() == kGraphicType) return SaveAsStep(*AsProduct(document), target);
  ExpectWritable(target);

  const bool xml = IsXmlPath(target);
  if (ExpectsSavedParts(VRNStepTools::GetAsmForExport())) {
    const VRNUnicodeString folder = VRNSplitPath(target).directory;
    VRNDocumentServices::SaveLinkedParts(document, folder);
    // A Part 21 file holds a lone part's geometry itself; an XML file refers to its document.
    if (xml && document.RootProduct().GetChildren().empty()) {
      VRNDocumentServices::SaveOwnShape(document, folder);
    }
  }
  // An XML file can state no other validation properties than those of assemblies.
  ValidationSettings& validation = TheValidationSettings();
  const ScopeExit restore([&, before = validation] { validation = before; });
  validation.assembly_properties |= xml && validation.IsOn();

  if (const auto type = ExportType(document.GetType(), StepTypeOf(target).value_or("stp"))) {
    return type->ExportDocument(&document, target);
  }
  return NewLateTyped<VRNIConvert>("stp")->SaveDocumentAs(&document, target);
}

HRESULT Save(VRNDocument& document, const VRNUnicodeString& target) {
  const std::optional<std::string_view> native_type = NativeTypeOf(target);
  if (!native_type) return SaveAsStep(document, target);
  VRNDocumentServices::SaveAs(document, NativePathFor(target, document.GetType()));
  return S_OK;
}

// The conversion of files of that type to the graphic format; null, and the user told, when the
// host's own converter is not installed either.
Var<VRNIExportTypeManager> GraphicExportType(std::string_view from) {
  constexpr std::string_view kConverter = "prt";
  auto type = from.empty() ? nullptr : ExportType(from, kGraphicType);
  if (!type) type = ExportType(kConverter, kGraphicType);
  if (!type) PutMsgPars({Concat(kConverter, '_', kGraphicType)}, "VRNStepMsg.AbsentComponent");
  return type;
}

HRESULT ConvertToGraphic(const VRNUnicodeString& input, const VRNUnicodeString& target) {
  const auto type = GraphicExportType(StepTypeOf(input).value_or(""));
  return type ? type->ExportData(input, target) : E_FAIL;
}

HRESULT Convert(const VRNUnicodeString& input, const VRNUnicodeString& target) {
  if (NativeTypeOf(target) == kGraphicType) {
    NoteTargets(target, {target});
    return ConvertToGraphic(input, target);
  }
  const VRNDocument_var file = Load(input);
  const VRNDocument_var document = NativeOf(file);
  if (!document || VRNDisplayAdvController::IsInterrupted()) return E_FAIL;
  // Known only now: a native document keeps its own type, and so may be written elsewhere.
  if (!NoteWrittenPath(*document, target, input)) return E_FAIL;

  const std::optional<std::string_view> native_type = NativeTypeOf(target);
  const auto type = native_type ? ExportType(file->GetType(), *native_type) : nullptr;
  return type ? type->ExportDocument(file.get(), target) : Save(*document, target);
}

// "<part number>.<n>", with the first n that no child of the parent has.
VRNUnicodeString NewInstanceName(VRNProduct& parent, VRNProduct& reference) {
  std::unordered_set<std::string_view> taken;
  for (const auto& child : parent.GetChildren()) taken.insert(child->GetOccurrence().name);
  for (int number = 1;; ++number) {
    VRNUnicodeString name = Concat(reference.GetPartNumber(), '.', number);
    if (!taken.contains(name)) return name;
  }
}

}  // namespace

VRNDocument_var OpenFile(const VRNUnicodeString& path) {
  return Guarded(VRNDocument_var(), [&] { return NativeOf(Load(path)); });
}

HRESULT SaveDocument(VRNDocument& document, const VRNUnicodeString& target,
                     std::string_view source) {
  const FileKeeping::Run run;
  const VRNUnicodeString named(source.empty() ? std::string_view(document.StorageName()) : source);
  return Transacted(named, [&] {
    if (!NoteWrittenPath(document, target, named)) return E_FAIL;
    if (NativeTypeOf(target) != kGraphicType) return Save(document, target);
    const auto type = GraphicExportType("");
    return type ? type->ExportDocument(&document, target) : E_FAIL;
  });
}

HRESULT ConvertFile(const VRNUnicodeString& input, const VRNUnicodeString& target) {
  const FileKeeping::Run run;
  FileKeeping::OfRun().NoteInput(input);
  return Transacted(input, [&] {
    // The files that the target refers to are looked for once the file to write is known.
    FileKeeping::OfRun().NoteTarget(target, {});
    ExpectWritable(target);
    return Convert(input, target);
  });
}

bool IsWritableTarget(const VRNUnicodeString& target) {
  return Guarded(false, [&] {
    ExpectWritable(target);
    return true;
  });
}

size_t InsertFiles(VRNDocument& assembly, VRNListValVRNUnicodeString files) {
  return Guarded(size_t{0}, [&] {
    const auto selection = NewLateTyped<VRNIProductFileSelection>("STEPSHAPEFILESELECTION");
    if (Succeeded(selection->KeepRecognizedFiles(files))) {
      for (const VRNUnicodeString& file : files) PutMsgPars({file}, "VRNStepMsg.NotInsertable");
    }

    VRNProduct& root = assembly.RootProduct();
    std::vector<VRNIProduct_var> created;
    selection->CreateProducts(&root, created);
    for (const VRNIProduct_var& product : created) {
      root.AddInstance(product.get(), {.name = NewInstanceName(root, *product)});
    }
    return created.size();
  });
}

std::optional<VRNUnicodeString> BatchConvertFile(const VRNUnicodeString& input,
                                                 const VRNUnicodeString& directory) {
  const FileKeeping::Run run;
  FileKeeping::OfRun().NoteRead(input);
  VRNUnicodeString type;
  const HRESULT result = Transacted(input, [&] {
    // The document's type, and so its file's name, is known only once the input has been read.
    const VRNUnicodeString target = VRNMakePath(directory, VRNSplitPath(input).name);
    NoteTargets(WithExtension(target, kProductType),
                {WithExtension(target, kProductType), WithExtension(target, kPartType)});
    FileKeeping::OfRun().NoteNamed(WithExtension(target, kPartType));
    // The folder as the user named it, without the separator that ends it.
    const std::string_view folder =
        directory.size() > 1 && directory.ends_with('/')
            ? std::string_view(directory).substr(0, directory.size() - 1)
            : std::string_view(directory);
    // Each input's message names it, since the folder may be the same for all.
    if (Failed(VRNCreateDirectory(directory))) {
      const int refused = errno;
      struct stat status {};
      const std::optional<std::string> link =
          refused == ENOENT ? DanglingLinkOn(folder) : std::nullopt;
      const std::string why = stat(directory.c_str(), &status) == 0
                                  ? "it is not a folder"
                                  : link.value_or(std::strerror(refused));
      throw VRNError(
          Concat("Cannot convert ", input, ": cannot make the folder ", folder, ": ", why, '.'));
    }
    // As a conversion does, a folder that cannot take the document fails before the input is read.
    // The trial takes a name that is free where one is, so that an old file of the other type,
    // which this input may not replace, cannot refuse it.
    const VRNUnicodeString product = WithExtension(target, kProductType);
    const VRNUnicodeString part = WithExtension(target, kPartType);
    ExpectWritable(IdentityOf(product) && !IdentityOf(part) ? part : product);
    return NewLateTyped<VRNIDXConvert>("stp")->ConvertFile(input, directory, type);
  });
  if (Failed(result)) return std::nullopt;
  return VRNMakePath(directory, Concat(VRNSplitPath(input).name, '.', type));
}

bool IsSaveTarget(std::string_view path) {
  return NativeTypeOf(path) || StepTypeOf(path).value_or("stpa") != "stpa";
}

bool IsXmlPath(std::string_view path) { return StepTypeOf(path).value_or("").starts_with("stpx"); }

}  // namespace pelorin
