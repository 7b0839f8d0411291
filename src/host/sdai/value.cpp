/*
 * Turns a braced list into a value that borrows the members' array, so the value must be used
 * before the full expression ends.
 */
#include "host/sdai/value.h"

namespace pelorin {

SdaiValue::SdaiValue(std::initializer_list<SdaiValue> members)
    : content_(
          List{std::data(members), members.size(), [](const List& list, SdaiListWriter& writer) {
                 const std::span values(static_cast<const SdaiValue*>(list.members), list.size);
                 for (const SdaiValue& member : values) writer.Add(member);
               }}) {}

}  // namespace pelorin
