/*
 * Builds a UTC time stamp and the web of roles, approvals and assignments around one design.
 * GenerateCC1AData drives the local helpers and has them share a single anonymous person and the
 * date instance that the caller passes in the design, which therefore has to exist beforehand.
 * Each helper creates the entities that are referred to before those that refer to them. The
 * classification assignment is handed back unfinished, for the caller to extend.
 */
#include "translator/export/structure/administrative_data.h"

#include <ctime>

#include "host/sdai/builder.h"

namespace pelorin {
namespace {

// Makes a new role at each call and dates exactly one item. Several items need several calls, as
// for the classification and the definition below.
void AssignDate(SdaiModel& model, SdaiAppInstance* date_and_time, std::string_view role_name,
                SdaiAppInstance* item) {
  const SdaiBuilder role = Make(model, "DATE_TIME_ROLE").Set("NAME", role_name);
  Make(model, "CC_DESIGN_DATE_AND_TIME_ASSIGNMENT")
      .Set("ASSIGNED_DATE_AND_TIME", date_and_time)
      .Set("ROLE", role)
      .Add("ITEMS", item);
}

// Unlike AssignDate, takes the whole list of items at once, so one assignment can cover both a
// formation and a definition.
void AssignPerson(SdaiModel& model, SdaiAppInstance* person, std::string_view role_name,
                  std::initializer_list<SdaiValue> items) {
  const SdaiBuilder role = Make(model, "PERSON_AND_ORGANIZATION_ROLE").Set("NAME", role_name);
  Make(model, "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT")
      .Set("ASSIGNED_PERSON_AND_ORGANIZATION", person)
      .Set("ROLE", role)
      .Set("ITEMS", items);
}

// Each text is a single space: the attribute is set, though nothing is known to put there.
// GenerateCC1AData calls this once and uses the result for the officer, supplier, creator, owner
// and approver alike.
SdaiAppInstance* WriteAnonymousPerson(SdaiModel& model) {
  const SdaiBuilder person =
      Make(model, "PERSON").Set("ID", " ").Set("LAST_NAME", " ").Set("FIRST_NAME", " ");
  const SdaiBuilder organization =
      Make(model, "ORGANIZATION").Set("ID", " ").Set("NAME", " ").Set("DESCRIPTION", " ");
  // Nothing returned here leads to the address. It is tied to the person only by its own PEOPLE
  // attribute.
  const SdaiBuilder address = Make(model, "PERSONAL_ADDRESS").Add("PEOPLE", person);
  for (const std::string_view line :
       {"DESCRIPTION", "INTERNAL_LOCATION", "STREET_NUMBER", "STREET", "POSTAL_BOX", "TOWN",
        "REGION", "POSTAL_CODE", "COUNTRY", "FACSIMILE_NUMBER", "TELEPHONE_NUMBER",
        "ELECTRONIC_MAIL_ADDRESS", "TELEX_NUMBER"}) {
    address.Set(line, " ");
  }
  return Make(model, "PERSON_AND_ORGANIZATION")
      .Set("THE_PERSON", person)
      .Set("THE_ORGANIZATION", organization);
}

// The approval itself comes first, since the assignment to the items, the approver and the date
// each refer to it. Its status says that nobody has approved anything yet.
void WritePendingApproval(SdaiModel& model, SdaiAppInstance* approver,
                          SdaiAppInstance* date_and_time, std::initializer_list<SdaiValue> items) {
  const SdaiBuilder role = Make(model, "APPROVAL_ROLE").Set("ROLE", "APPROVER");
  const SdaiBuilder status = Make(model, "APPROVAL_STATUS").Set("NAME", "not_yet_approved");
  const SdaiBuilder approval = Make(model, "APPROVAL").Set("STATUS", status).Set("LEVEL", " ");
  Make(model, "CC_DESIGN_APPROVAL").Set("ITEMS", items).Set("ASSIGNED_APPROVAL", approval);
  Make(model, "APPROVAL_PERSON_ORGANIZATION")
      .Set("AUTHORIZED_APPROVAL", approval)
      .Set("ROLE", role)
      .Set("PERSON_ORGANIZATION", approver);
  Make(model, "APPROVAL_DATE_TIME").Set("DATED_APPROVAL", approval).Set("DATE_TIME", date_and_time);
}

}  // namespace

SdaiAppInstance* SetTimeAndDate(SdaiModel& model) {
  const std::time_t seconds = std::time(nullptr);
  std::tm now{};
  // Broken down as UTC to agree with the zero offset written below. Local time here would need the
  // matching offset there.
  gmtime_r(&seconds, &now);

  // A zero offset has no sense, so the dictionary's first item will do.
  const SdaiBuilder zone = Make(model, "COORDINATED_UNIVERSAL_TIME_OFFSET")
                               .Set("HOUR_OFFSET", 0)
                               .Set("MINUTE_OFFSET", 0)
                               .Set("SENSE", SdaiEnum("AHEAD"));
  // The C library counts months from 0 and years from 1900, so tm_mon 2 and tm_year 124 are
  // written as month 3 and year 2024. The day already counts from 1.
  const SdaiBuilder date = Make(model, "CALENDAR_DATE")
                               .Set("DAY_COMPONENT", now.tm_mday)
                               .Set("MONTH_COMPONENT", now.tm_mon + 1)
                               .Set("YEAR_COMPONENT", now.tm_year + 1900);
  const SdaiBuilder time = Make(model, "LOCAL_TIME")
                               .Set("HOUR_COMPONENT", now.tm_hour)
                               .Set("MINUTE_COMPONENT", now.tm_min)
                               .Set("SECOND_COMPONENT", now.tm_sec)
                               .Set("ZONE", zone);
  return Make(model, "DATE_AND_TIME").Set("DATE_COMPONENT", date).Set("TIME_COMPONENT", time);
}

// All four members of the design are used without a test, so the caller fills each of them first.
SdaiAppInstance* GenerateCC1AData(SdaiModel& model, const AdministeredDesign& design) {
  const SdaiBuilder level =
      Make(model, "SECURITY_CLASSIFICATION_LEVEL").Set("NAME", "unclassified");
  const SdaiBuilder classification = Make(model, "SECURITY_CLASSIFICATION")
                                         .Set("SECURITY_LEVEL", level)
                                         .Set("NAME", " ")
                                         .Set("PURPOSE", " ");
  AssignDate(model, design.date_and_time, "classification_date", classification);
  SdaiAppInstance* person = WriteAnonymousPerson(model);
  AssignPerson(model, person, "classification_officer", {classification});
  AssignDate(model, design.date_and_time, "creation_date", design.definition);
  // The approval covers the classification too, so that has to be made before this call. The
  // product is not among the items; only the owner is assigned to it.
  WritePendingApproval(model, person, design.date_and_time,
                       {classification, design.formation, design.definition});
  AssignPerson(model, person, "design_supplier", {design.formation});
  AssignPerson(model, person, "creator", {design.formation, design.definition});
  AssignPerson(model, person, "design_owner", {design.product});
  // ITEMS starts with the formation alone, and the instance is returned so that more can be added.
  return Make(model, "CC_DESIGN_SECURITY_CLASSIFICATION")
      .Set("ASSIGNED_SECURITY_CLASSIFICATION", classification)
      .Add("ITEMS", design.formation);
}

}  // namespace pelorin
