#pragma once

#include <cstdlib>
#include <optional>

#include "host/base/environment.h"
#include "host/step/options.h"

namespace pelorin {

// The host's settings, for a test to change; they are back at their defaults when it ends.
struct TestSettings {
  TestSettings() = default;
  TestSettings(const TestSettings&) = delete;
  TestSettings& operator=(const TestSettings&) = delete;
  ~TestSettings() {
    step = {};
    validation = {};
  }

  StepSettings& step = TheStepSettings();
  ValidationSettings& validation = TheValidationSettings();
};

// Sets an environment variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value)
      : name_(name), before_(VRNGetEnvValue(name)) {
    VRNPutEnv(name, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { before_ ? setenv(name_, before_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

}  // namespace pelorin
