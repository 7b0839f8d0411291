// An import, for the host's other modules, of an assembly's structure alone. Its components are the
// native files that the STEP file names as associated documents; no geometry is transferred.
#pragma once

#include <cstdint>
#include <optional>

#include "host/document/document.h"
#include "host/exchange/interfaces.h"
#include "host/step/options.h"

namespace pelorin {

class SdaiModel;

class VRNStpToAsmMonitor final : public Implements<VRNStpToAsmMonitor, VRNIExchangeProgressTask> {
 public:
  enum class Status : std::int8_t {
    kNoProduct = -1,
    kBuilt = 0,
    kNotRead = 1,
    kSinglePart = 4,
    kDamagedStructure = 5,
    kHostError = 6,
  };

  // For a caller that has opened no conversion context.
  struct WithOwnOptions {};

  // The product document stays without a name.
  VRNStpToAsmMonitor() = default;
  explicit VRNStpToAsmMonitor(WithOwnOptions) : own_options_(std::in_place) {}
  // The product document is named in that folder or, when it is empty, beside the file.
  explicit VRNStpToAsmMonitor(VRNUnicodeString folder) : folder_(std::move(folder)) {}

  void Initialize(const VRNUnicodeString& path) { path_ = path; }
  // E_FAIL only when the file cannot be read; the status tells what became of one that was.
  HRESULT PerformDXTask() override;

  Status GetStatus() const { return status_; }
  // Null unless the status is kBuilt.
  VRNDocument_var GetCreatedDocument() const { return document_; }
  VRNUnicodeString GetExtentionFile() const {
    return VRNUnicodeString(occurrence_count_ == 0 ? kPartType : kProductType);
  }

 private:
  Status ReadStpFile(const SdaiModel& model);

  std::optional<VRNStepOptions> own_options_;
  std::optional<VRNUnicodeString> folder_;
  VRNUnicodeString path_;
  Status status_ = Status::kBuilt;
  VRNDocument_var document_;
  size_t occurrence_count_ = 0;
};

}  // namespace pelorin
