/*
 * Keeps the one session of the process, its log of errors, and the models that each repository
 * owns. An error raised while logging is on reaches the log through DefaultErrorHandler, and
 * TakeEvents hands the log over and leaves it empty.
 */
#include "host/sdai/session.h"

#include <algorithm>
#include <utility>

#include "host/sdai/dictionary_repository.h"

namespace pelorin {
void DefaultErrorHandler(const SdaiErrorEvent& event) {
  SdaiSession& session = *SdaiSession::CurrentSession();
  if (session.logging_depth_ > 0 && std::ranges::count(session.events_, event.description) == 0)
    session.events_.push_back(event.description);
}

SdaiModel* SdaiRepo::CreateModel(std::string_view model_name, SdaiString schema_name) {
  if (!SdaiDictionaryRepo::TheOne()->Find(schema_name)) {
    SdaiErrorEvent::Raise(Concat("Model ", model_name, " cannot be created in repository ", name_,
                                 ": there is no dictionary of schema ", schema_name.View(), '.'));
    return nullptr;
  }
  return models_.emplace_back(std::make_unique<SdaiModel>(model_name, schema_name)).get();
}

void SdaiRepo::DeleteModel(const SdaiModel* model) {
  // Null or a model of another repository matches nothing.
  std::erase_if(models_, [model](const auto& owned) { return owned.get() == model; });
}

SdaiSession* SdaiSession::CurrentSession() {
  static SdaiSession session;
  return &session;
}

std::unique_ptr<SdaiVolatileModelRepo> SdaiSession::OpenVolatileModelRepo(std::string_view name) {
  return std::make_unique<SdaiVolatileModelRepo>(name);
}

// Stops at zero, so a surplus stop doesn't cancel the next start.
void SdaiSession::StopEventLogging() { logging_depth_ = std::max(logging_depth_ - 1, 0); }

std::vector<VRNUnicodeString> SdaiSession::TakeEvents() { return std::exchange(events_, {}); }

}  // namespace pelorin
