// The task that turns one STEP file into documents of the host.
#pragma once

#include <cstdint>
#include <optional>

#include "host/document/document.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/journal.h"

namespace pelorin {

struct ImportInput;

// It is initialised once and performed once.
class VRNStepToNyro final : public Implements<VRNStepToNyro, VRNIExchangeProgressTask> {
 public:
  enum class Status : std::uint8_t { kSuccess = 0, kFailure = 1 };
  enum class GvpStatus : std::int8_t { kNotChecked = -1, kMatched = 0, kDiffers = 1 };

  // Without an output directory, the documents are named as if they lay beside the file.
  void Initialize(const VRNUnicodeString& path, const VRNUnicodeString& output_directory = {});
  // Throws nothing. Unless it was interrupted, a failure comes with an error message. A document
  // that was made before an error is kept, though the result is then E_FAIL.
  HRESULT PerformDXTask() override;

  // kSuccess only when there is a created document.
  Status GetStatus() const { return document_ ? Status::kSuccess : Status::kFailure; }
  GvpStatus GetGVPStatus() const { return gvp_status_; }
  VRNDocument_var GetCreatedDocument() const { return document_; }
  // The type of the created document: "VRNProduct" or "VRNPart".
  VRNUnicodeString GetExtentionFile() const;

 private:
  // Each road keeps its document as soon as it is made, so that a later error leaves it.
  void Import();
  void ImportAssembly(const ImportInput& input);
  void ImportPart(const ImportInput& input);
  void ImportEmptyPart(const ImportInput& input);
  void ImportTessellatedPart(const ImportInput& input, NamedTexts options);
  // Keeps the part, which may be null, and gives it its attributes and its storage name.
  void FinishPart(VRNDocument_var document, const ImportInput& input);
  void SetGvpStatus(ValidationStatus status);
  // Where the document of that type that stands for the file belongs.
  VRNUnicodeString DocumentPath(std::string_view type) const;

  VRNUnicodeString path_;
  VRNUnicodeString output_directory_;
  VRNDocument_var document_;
  GvpStatus gvp_status_ = GvpStatus::kNotChecked;
};

}  // namespace pelorin
