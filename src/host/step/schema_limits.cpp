/*
 * Looks an entity up in the model's schema and reports a lack of it through PutMsg.
 */
#include "host/step/schema_limits.h"

#include <algorithm>
#include <set>

#include "host/exchange/journal.h"
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

// Spares a search of the journal for each item that is lost.
struct KnownLosses {
  explicit KnownLosses(const SdaiModel&) {}

  std::set<VRNString, std::less<>> keys;
};

bool WasSaid(std::string_view key) {
  const Journal* journal = Journal::Current();
  return journal &&
         std::ranges::find(journal->messages, key, &Message::key) != journal->messages.end();
}

}  // namespace

bool SchemaHolds(SdaiModel& model, SdaiString entity, std::string_view loss_key) {
  if (model.GetEntityDefinition(entity)) return true;
  // The model's own keys come first, so a repeated loss skips the journal search. The journal
  // catches a key that another model has already reported; without a journal, each model reports
  // it.
  if (model.Attached<KnownLosses>().keys.emplace(loss_key).second && !WasSaid(loss_key))
    PutMsg(loss_key);
  return false;
}

}  // namespace pelorin
