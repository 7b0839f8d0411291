// The session, its repositories of models, and its log of errors.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/sdai/error_event.h"
#include "host/sdai/model.h"

namespace pelorin {

// Enters the error in the session's log, if that is being kept.
void DefaultErrorHandler(const SdaiErrorEvent& event);

// Owns models. Destroying it closes it and frees those that are left.
class SdaiRepo {
 public:
  explicit SdaiRepo(std::string_view name) : name_(name) {}

  // Null, with an error event, when no dictionary has that name.
  SdaiModel* CreateModel(std::string_view model_name, SdaiString schema_name);
  // Frees the model and its instances. Ignores null.
  void DeleteModel(const SdaiModel* model);

 private:
  VRNUnicodeString name_;
  std::vector<std::unique_ptr<SdaiModel>> models_;
};

// Every repository of this runtime lives in memory.
using SdaiVolatileModelRepo = SdaiRepo;

class SdaiSession {
 public:
  // Never null.
  static SdaiSession* CurrentSession();

  // Always a new one, so conversions may nest.
  std::unique_ptr<SdaiVolatileModelRepo> OpenVolatileModelRepo(std::string_view name);

  // These pairs may nest.
  void StartEventLogging() { ++logging_depth_; }
  void StopEventLogging();
  // Empties the log, which holds each distinct description once.
  std::vector<VRNUnicodeString> TakeEvents();

 private:
  friend void DefaultErrorHandler(const SdaiErrorEvent& event);

  int logging_depth_ = 0;
  std::vector<VRNUnicodeString> events_;
};

}  // namespace pelorin
