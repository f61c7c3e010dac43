// The engine of a build without the lip-sync library: every auto-key reports the model missing.
#include "AutoKeyEngine.h"

namespace {

class NoEngine : public AutoKeyEngine {
 public:
  AutoKeyAnswer Run(const AutoKeyRequest&, vJobControl&) override {
    AutoKeyAnswer answer;
    answer.outcome = AutoKeyOutcome::ModelMissing;
    answer.detail = "This program was built without the lip-sync library.";
    return answer;
  }
  std::vector<std::pair<std::string, std::string>> Languages() override {
    return {{"en-us", "English (America)"}};
  }
};

}  // namespace

std::unique_ptr<AutoKeyEngine> MakeAutoKeyEngine() {
  return std::make_unique<NoEngine>();
}
