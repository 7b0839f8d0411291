/*
 * Binds command-line options straight to the host's settings objects, so that parsing writes into
 * the structures themselves and no later copying step is needed. AddSettings passes the app
 * through one function per help group; each wraps it in an OptionGroup, which checks a value's
 * text first and then stores it through a reference or a callback. The value that a setting holds
 * at declaration becomes the default in the help, so changes to the host's defaults must come
 * before AddSettings. The settings must outlive the app's parsing. ApplySettingsFile later finds
 * the same options by name, so a file's values pass the same checks and callbacks.
 */
#include "cli/settings.h"

#include <limits>

#include "cli/values.h"
#include "host/base/files.h"
#include "host/base/trace.h"
#include "host/document/document.h"
#include "host/exchange/messages.h"
#include "host/step/options.h"

namespace pelorin::cli {
namespace {

// The words for an option's values.
template <class Value>
using Choices = std::vector<std::pair<std::string, Value>>;

// Semantic annotations alone can only be written.
const Choices<AnnotationLevel> kAnnotationLevels = {{"none", AnnotationLevel::kNone},
                                                    {"graphic", AnnotationLevel::kGraphic},
                                                    {"both", AnnotationLevel::kBoth}};

// The value must be in the list, since the entry found is used without a test for the end. A
// setting's present value therefore needs a word in the table that it is declared with.
template <class Value>
std::string NameOf(const Value& value, const Choices<Value>& choices) {
  return std::ranges::find(choices, value, &Choices<Value>::value_type::second)->first;
}

// Declares options of one group, each with its present value as the default.
class OptionGroup {
 public:
  OptionGroup(CLI::App& app, std::string title) : app_(app), title_(std::move(title)) {}

  // A text, which may be empty.
  CLI::Option* Add(const std::string& name, std::string& value, const std::string& help) {
    // The default is captured as text now; a later change to the variable does not show in the
    // help.
    return app_.add_option("--" + name, value, help)->capture_default_str()->group(title_);
  }

  // The constraint keeps enumerations out of this overload, so a braced list of words as the
  // fourth argument can only mean the Choices overload below.
  template <class Number>
  requires std::is_arithmetic_v<Number> CLI::Option* Add(const std::string& name, Number& value,
                                                         const std::string& help,
                                                         const CLI::Validator& allowed) {
    // Call knows only a setter and no variable, so the default for the help has to be added here.
    return Call<Number>(
               name, [&value](Number number) { value = number; }, help, allowed)
        ->default_str(TextOf(value));
  }

  template <class Value>
  CLI::Option* Add(const std::string& name, Value& value, const std::string& help,
                   const Choices<Value>& choices) {
    // The choices are copied because the caller's list may be a temporary that is gone by the time
    // the command line is parsed, while the setting is held by reference. The lookup relies on the
    // check below, which runs before this callback and lets only listed words through.
    const auto choose = [&value, choices](const std::string& word) {
      value = std::ranges::find(choices, word, &Choices<Value>::value_type::first)->second;
    };
    std::vector<std::string> words;
    for (const auto& choice : choices) words.push_back(choice.first);
    // The empty type name keeps CLI11 from printing its own TEXT after the option's name in the
    // help.
    return app_.add_option_function<std::string>("--" + name, choose, help)
        ->check(OneOf(words))
        ->type_name("")
        ->default_str(NameOf(value, choices))
        ->group(title_);
  }

  // A truth value is an option that takes a word, not a flag, so a setting that is on by default
  // can be turned off with "false".
  CLI::Option* Add(const std::string& name, bool& value, const std::string& help) {
    return Add(name, value, help, Choices<bool>{{"true", true}, {"false", false}});
  }

  // The number is read as the rule that allowed it reads it.
  template <class Number>
  CLI::Option* Call(const std::string& name, std::function<void(Number)> set,
                    const std::string& help, const CLI::Validator& allowed) {
    // The setter moves into the callback, which lives as long as the option and so outlasts this
    // call.
    const auto read = [set = std::move(set)](const std::string& text) {
      set(NumberIn<Number>(text));
    };
    // No default is stated here: only a caller that has a variable, such as Add for numbers, can
    // supply one.
    return app_.add_option_function<std::string>("--" + name, read, help)
        ->check(allowed)
        ->type_name(std::is_integral_v<Number> ? "INT" : "NUMBER")
        ->group(title_);
  }

 private:
  template <class Number>
  static std::string TextOf(Number value) {
    // std::to_string would give a real number six decimals, so 0.5 would appear as 0.500000 and
    // 0.0000001 as 0.000000; only whole numbers go that way.
    if constexpr (std::is_integral_v<Number>) {
      return std::to_string(value);
    } else {
      return RealToText(value);
    }
  }

  // No callback captures the group itself, so a temporary group may go as soon as its options are
  // declared; the app has to stay.
  CLI::App& app_;
  std::string title_;
};

void AddMainOptions(CLI::App& app) {
  // This must stay a reference: with a copy, the options would fill a local that is gone before
  // parsing starts.
  ExportSettings& writing = TheStepSettings().writing;
  Choices<StepEdition> schemas;
  // The words come from the host's own table of editions, so an edition added there can be chosen
  // here without a change.
  for (const StepEditionInfo& info : StepEditions()) schemas.emplace_back(info.key, info.edition);
  Choices<AssemblyMode> modes;
  // Each word is the enumerator's own number, "1" for the value 1 and so on up to kShattered. This
  // needs an enumeration without gaps from 1, and a new last mode needs both this bound and the
  // help text below changed.
  for (int mode = 1; mode <= static_cast<int>(AssemblyMode::kShattered); ++mode) {
    modes.emplace_back(std::to_string(mode), static_cast<AssemblyMode>(mode));
  }

  OptionGroup options(app, "Options");
  options.Add("schema", writing.schema, "The application protocol to write", schemas);
  options.Add("assembly-mode", writing.assembly_mode,
              "1  one file (the default; for an XML target it is 2)\n"
              "2  a file for each part\n"
              "3  native parts, as associated documents\n"
              "4  native parts, as external references\n"
              "5  a file for each sub-assembly and each part\n"
              "6  as 5, with inner components in their parent's file\n"
              "7  the root's file alone\n"
              "8  a file for each sub-assembly, and native parts\n"
              "9  as 8, and a STEP file that stands for each part",
              modes);
  options.Add("unit", writing.unit, "The length unit to write",
              {{"mm", OutputUnit::kMillimetre}, {"inch", OutputUnit::kInch}});
  options.Add("shape", writing.shape,
              "The geometry to write; a part that has only a mesh stays one",
              {{"exact", ShapeExport::kExactElseMesh},
               {"both", ShapeExport::kBoth},
               {"tessellated", ShapeExport::kMeshOnly}});
  // CLI11 hands the callback a signed number, positive for a plain --validate and not for
  // --validate=false. The level is written in both cases, so a false value switches validation off
  // instead of leaving it as it was.
  app.add_flag_function(
         "--validate",
         [](std::int64_t on) {
           TheValidationSettings().level = on > 0 ? ValidationSettings::kOn : 0;
         },
         "Measure, check the file's validation properties, write new ones")
      ->check(FlagValue());
}

void AddImportSettings(OptionGroup group) {
  ImportSettings& s = TheStepSettings().reading;
  group.Add("import-annotations", s.annotations, "PMI; semantic PMI needs an outside component",
            kAnnotationLevels);
  group.Add("import-colours", s.colours_and_layers, "Colours, styles and layers");
  group.Add("import-attributes", s.attributes, "User-defined attributes");
  group.Add("import-composites", s.composites, "Composites; needs an outside component");
  // This one is no member of the reading settings: a single value serves both directions, so
  // AddExportSettings has no counterpart.
  group.Add("occurrence-colours", TheStepSettings().instance_styling,
            "The colours of single occurrences, read and written");
  group.Add("prefer-tessellation", s.prefer_tessellation, "Of a part with both shapes, the mesh");
  group.Add("sub-assembly-documents", s.sub_assembly_documents,
            "Give each sub-assembly a native document of its own");
  group.Add("multi-system-insert", s.multi_system_insert, "Insert through an outside component");
  // Bound to the host's own string as one text and not checked here; a folder that does not exist
  // leads to a warning from SayMissingFolders, not to a usage error.
  group.Add("search-folders", DocumentSearchFolders(),
            "Where else referenced files are sought; `;` between folders");
  // The range starts at 1, so 0 is refused and cannot serve as a word for "no limit".
  group.Add("unpack-limit", s.unpack_limit, "The most bytes that a compressed file may unpack to",
            WholeNumber(1, std::numeric_limits<long long>::max()));
}

void AddExportSettings(OptionGroup group) {
  ExportSettings& s = TheStepSettings().writing;
  HeaderSettings& header = TheStepSettings().header;
  // A copy, since the shared table also serves reading, which must not offer "semantic".
  Choices<AnnotationLevel> written = kAnnotationLevels;
  written.emplace_back("semantic", AnnotationLevel::kSemantic);
  group.Add("export-annotations", s.annotations, "PMI; semantic PMI needs an outside component",
            written);
  group.Add("assembly-annotations", s.assembly_annotations,
            "Put the parts' PMI into the assembly's file");
  group.Add("export-colours", s.colours_and_layers, "Colours, styles and layers");
  group.Add("export-groups", s.groups, "Groups");
  group.Add("export-attributes", s.attributes, "User-defined attributes");
  group.Add("export-geometrical-sets", s.geometrical_sets, "Geometrical sets, as shape aspects");
  group.Add("mesh-edges", s.edges, "The edges of a mesh",
            {{"none", EdgeExport::kNone},
             {"connecting", EdgeExport::kConnecting},
             {"plain", EdgeExport::kPlain}});
  group.Add("shown-only", s.shown_only,
            "Leave out hidden occurrences; not in AP242 XML, which keeps them");
  group.Add("shown-layers-only", s.shown_layers_only, "With shown-only, hidden meshes too");
  // Zero is excluded because the scale is a factor: 2 states an uncertainty of 0.01 mm, while 0
  // would state none at all.
  group.Add("scale", s.scale, "Multiplies the stated uncertainty of 0.005 mm", NumberAbove(0));
  group.Add("internal-version", s.internal_version,
            "0: validation properties measure everything; 1: solids alone; 2: shown solids alone; "
            "3: and saved views leave out construction geometry",
            WholeNumber(0, 3));
  group.Add("cache-mode", s.cache_mode, "Name referenced files after the parts' own files");
  // An empty text passes the check and means no table; any other must name a readable file, or
  // parsing fails.
  group.Add("conversion-table", s.conversion_table, "The file of the file-name filter")
      ->check(ReadableFile(/*or_none=*/true));
  group
      .Add("light-object-directory", s.light_object_directory,
           "Where light objects are saved for diagnosis")
      ->check(Folder(/*or_none=*/true));
  group.Add("author", header.author, "For the file's header");
  group.Add("organization", header.organization, "For the file's header");
  group.Add("authorization", header.authorization, "For the file's header");
}

void AddValidationSettings(OptionGroup group) {
  ValidationSettings& s = TheValidationSettings();
  // All four tolerances share one rule, which, unlike that of the scale, admits zero.
  const auto tolerance = [&](const char* name, double& value, const char* help) {
    group.Add(name, value, help, NumberFrom(0));
  };
  tolerance("measure-tolerance", s.tolerances.measure_percent, "Of a volume, area or length, in %");
  tolerance("centroid-tolerance", s.tolerances.centroid_percent, "In % of the part's size");
  tolerance("centroid-distance", s.tolerances.centroid_mm, "A centroid this near passes, in mm");
  tolerance("box-tolerance", s.tolerances.box_percent, "In % of the bounding box's diagonal");
  group.Add("assembly-properties", s.assembly_properties,
            "Assemblies state children and a notional centroid, which reading checks in place "
            "of the measures; the file of the whole assembly then has no measures, of its parts "
            "neither");
  // Stored with the writing settings, although the help lists it with those for --validate.
  group.Add("write-validation-properties", TheStepSettings().writing.validation_properties,
            "Write the parts' measures");
}

void AddXmlSettings(OptionGroup group) {
  XmlSettings& s = TheStepSettings().xml;
  group.Add("runtime-folders", s.runtime_folders,
            "Where resources/STEPAP242_XSD is sought; `;` between folders");
  // The check is built from the value held now, before parsing can replace it.
  group.Add("w3-host", s.w3_host, "In namespace names; never contacted")
      ->check(NamespaceStart(s.w3_host));
  group.Add("iso-host", s.iso_host, "In namespace names; never contacted")
      ->check(NamespaceStart(s.iso_host));
  group.Add("forum-host", s.forum_host, "In schema locations; never contacted");
  group.Add("organization-id", s.organization_id, "The exporting organization's id, in every file");
  group.Add("organization-name", s.organization_name, "The exporting organization's name");
}

void AddReportSettings(OptionGroup group) {
  StepSettings& s = TheStepSettings();
  group.Add("report-files", s.new_report, "Mark where each file begins and ends");
  group.Add("report-annotations", s.annotation_report, "A block for each annotation");
  group.Add("report-statistics", s.statistics, "Times and totals");
  // The level goes to the trace object through a setter, so there is no variable to bind and the
  // help shows no default.
  group.Call<int>(
      "trace-level", [](int level) { StepTrace().SetLevel(level); },
      "1 to 9: developers' traces on standard error; 0: none", WholeNumber(0, 9));
}

// Warns once for each folder not found: for "/a;/b" where only /a exists, one warning names /b.
// The command goes on in either case.
void SayMissingFolders(std::string_view option, std::string_view folders) {
  for (const std::string_view folder : Split(folders, ";")) {
    if (!IsAValidDirectory(folder)) {
      PutUnicodeMessage(Concat(option, ": there is no folder ", folder, "."), Severity::kWarning);
    }
  }
}

}  // namespace

// Reads the settings, not the options, so it has to run after the command line and any settings
// file have been applied.
void SayMissingFolders() {
  SayMissingFolders("--search-folders", DocumentSearchFolders());
  SayMissingFolders("--runtime-folders", TheStepSettings().xml.runtime_folders);
}

// CLI11 lists the groups in the help in the order in which their first options are declared, so
// the order of these calls is the order that the user sees.
void AddSettings(CLI::App& app) {
  AddMainOptions(app);
  AddImportSettings({app, "Settings for reading"});
  AddExportSettings({app, "Settings for writing"});
  AddValidationSettings({app, "Settings for --validate"});
  AddXmlSettings({app, "Settings for AP242 XML"});
  AddReportSettings({app, "Settings for the report"});
}

}  // namespace pelorin::cli
