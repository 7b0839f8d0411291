// The skeleton of an AP242 XML document, and the uids that its elements carry.
#include "translator/xml_export/dom_writer_service.h"

#include <ctime>

#include "host/base/version.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

// The texts of a header setting that leave its element out.
bool IsStated(std::string_view setting) { return !setting.empty() && setting != "none"; }

// Pads only below ten: 7 gives "07", 12 stays "12". The value must not be negative.
VRNUnicodeString TwoDigits(int value) { return Concat(value < 10 ? "0" : "", value); }

}  // namespace

const VRNUnicodeString& ExchangeOrganizationId() {
  return VRNStepOptions::InForce().xml.organization_id;
}

const VRNUnicodeString& ExchangeOrganizationName() {
  return VRNStepOptions::InForce().xml.organization_name;
}

VRNStepXMLDOMWriterService::VRNStepXMLDOMWriterService(VRNIExchangeLogError_var log)
    : log_(std::move(log)) {}

VRNUnicodeString VRNStepXMLDOMWriterService::GetTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TimeStampOf(local);
}

VRNUnicodeString VRNStepXMLDOMWriterService::TimeStampOf(const std::tm& time) {
  // A tm counts years from 1900 and months from 0, so tm_year 126 and tm_mon 0 give "2026-01". No
  // zone offset is written.
  return Concat(time.tm_year + 1900, '-', TwoDigits(time.tm_mon + 1), '-', TwoDigits(time.tm_mday),
                'T', TwoDigits(time.tm_hour), ':', TwoDigits(time.tm_min), ':',
                TwoDigits(time.tm_sec));
}

HRESULT VRNStepXMLDOMWriterService::CreateDocument() {
  // One counter numbers the exchange context and the uids of CreateUid. In a new service the
  // context gets "EC--0", the millimetre "U__1" and the organization "O__2".
  counter_ = 0;
  const VRNIDOMElement root = CreateRoot();
  WriteHeader(AddElement("Header", root));
  // Set before the exchange context is written, because GetUnit and CreateOrganization then append
  // their elements to container_.
  container_ = AddElement("DataContainer", root);
  container_.SetAttribute("xmlns", "");
  container_.SetAttribute("xsi:type", "n0:AP242DataContainer");
  WriteExchangeContext(AddElement("ExchangeContext", container_));
  return S_OK;
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateRoot() {
  const XmlSettings& hosts = VRNStepOptions::InForce().xml;
  const VRNUnicodeString bo_model =
      hosts.iso_host + "/iso/ts/10303/-3001/-ed-2/tech/xml-schema/bo_model";
  const VRNIDOMElement root = document_.CreateRoot("n0:Uos");
  root.SetAttribute("xmlns:xsi", hosts.w3_host + "/2001/XMLSchema-instance");
  root.SetAttribute("xmlns:n0", bo_model);
  root.SetAttribute("xmlns:cmn",
                    hosts.iso_host + "/iso/ts/10303/-3000/-ed-2/tech/xml-schema/common");
  // The attribute holds a pair separated by a space: the namespace, then where its schema is
  // found. The first half must stay equal to the value of xmlns:n0.
  root.SetAttribute("xsi:schemaLocation", Concat(bo_model, ' ', bo_model, "/bom.xsd"));
  return root;
}

void VRNStepXMLDOMWriterService::WriteHeader(VRNIDOMElement header) const {
  header.SetAttribute("xmlns", "");
  AddElement("Name", header);
  AddElement("TimeStamp", header).AppendText(GetTimeStamp());
  const HeaderSettings& settings = VRNStepTools::ReadSettingHeader();
  if (IsStated(settings.author)) {
    // The inner call runs first: it makes the Author, and the outer one puts the Name with the
    // text inside it.
    AddElement("Name", AddElement("Author", header)).AppendText(settings.author);
  }
  if (IsStated(settings.organization)) {
    AddElement("Name", AddElement("Organization", header)).AppendText(settings.organization);
  }
  const VRNUnicodeString system = Concat("Varnel Nyro ", Version());
  AddElement("PreprocessorVersion", header).AppendText(system);
  AddElement("OriginatingSystem", header).AppendText(system);
  if (IsStated(settings.authorization)) {
    AddElement("Authorization", header).AppendText(settings.authorization);
  }
  AddElement("Documentation", header)
      .AppendText("CAx-IF Rec.Pracs.---AP242 BO Model XML Assembly Structure---2.2---2020-09-30");
}

void VRNStepXMLDOMWriterService::WriteExchangeContext(VRNIDOMElement context) {
  // Written without CreateUid, hence "--" where other uids have "__"; it still takes its number
  // from the shared counter.
  context.SetAttribute("uid", Concat("EC--", counter_++));
  AddElement("DefaultLanguage", context).AppendText("en-US");
  VRNUnicodeString unit;
  GetUnit("SI system", "metre", "milli", "", unit);
  AddElement("DefaultUnit", context).SetAttribute("uidRef", unit);
  CreateDescription(context, "AP242 BO Model XML Assembly Structure exchange");
  // Entering the organization under its id is what lets AddIdentifier take that id as a context
  // key later. It also guarantees that the look-up below, which is dereferenced unchecked, finds
  // an entry.
  if (!LocateUid(ExchangeOrganizationId())) {
    const VRNIDOMElement organization = CreateOrganization(container_, ExchangeOrganizationId(),
                                                           ExchangeOrganizationName(), "company");
    InsertUid(ExchangeOrganizationId(), VRNUnicodeString(organization.Attribute("uid")));
  }
  AddElement("IdentificationContext", context)
      .SetAttribute("uidRef", *LocateUid(ExchangeOrganizationId()));
}

VRNUnicodeString VRNStepXMLDOMWriterService::CreateUid(VRNIDOMElement element,
                                                       std::string_view prefix) {
  // The number goes up whatever the prefix is, so two elements of one prefix cannot get the same
  // uid within a document.
  VRNUnicodeString uid = Concat(prefix, "__", counter_++);
  element.SetAttribute("uid", uid);
  return uid;
}

void VRNStepXMLDOMWriterService::InsertUid(std::string_view key, VRNUnicodeString uid) {
  // A later uid replaces the one under the same key, but references already written into the
  // document keep the earlier uid.
  uids_.insert_or_assign(VRNUnicodeString(key), std::move(uid));
}

const VRNUnicodeString* VRNStepXMLDOMWriterService::LocateUid(std::string_view key) const {
  const auto found = uids_.find(VRNUnicodeString(key));
  // The pointer leads into the map. Further insertions do not move the entry, though InsertUid
  // under the same key changes the text it points to.
  return found == uids_.end() ? nullptr : &found->second;
}

HRESULT VRNStepXMLDOMWriterService::PutMessage(const Message& message) const {
  return log_ ? log_->PutMessage(message) : E_FAIL;
}

}  // namespace pelorin
