#pragma once

#include <memory>

#include "host/sdai/session.h"

namespace pelorin {

// A Part 21 file, plain or compressed, as a model in a repository of its own.
class ModelFile {
 public:
  // Leaves no unpacked copy behind, and tells the user why when it fails.
  ModelFile(const VRNUnicodeString& path, std::string_view model_name);
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;
  ~ModelFile();

  // Null when the file could not be read.
  SdaiModel* Model() const { return model_; }

 private:
  // Brackets the file's life in the session's log.
  struct EventLogging {
    EventLogging();
    EventLogging(const EventLogging&) = delete;
    EventLogging& operator=(const EventLogging&) = delete;
    ~EventLogging();
  };

  void Read(std::string_view file, std::string_view shown_path, std::string_view model_name);

  EventLogging logging_;
  std::unique_ptr<SdaiVolatileModelRepo> repository_;
  SdaiModel* model_ = nullptr;
};

}  // namespace pelorin
