// Models from Part 21 text, and text from models.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdai/part21.h"
#include "host/sdai/sdai.h"

namespace pelorin {

struct ReadFile {
  explicit ReadFile(const std::string& path);

  // The instance "#id".
  SdaiAppInstance& operator[](std::int64_t id) const;
  std::vector<std::string> Warnings() const;

  StepEdition edition;
  std::unique_ptr<SdaiModel> model;
  Part21ReadResult result;
};

// A whole file, whose data begin on line 6.
std::string FileText(std::string_view data, StepEdition edition = StepEdition::kAp242);
ReadFile ReadText(std::string_view file_text);
ReadFile ReadData(std::string_view data, StepEdition edition = StepEdition::kAp242);

// The data section as the writer gives it, without line breaks.
std::string WrittenData(const SdaiModel& model, StepEdition edition = StepEdition::kAp242);

}  // namespace pelorin
