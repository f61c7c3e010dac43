// The editor's auto-key engine on the lip-sync library: the one file that sees its API.
#include "AutoKey.h"
#include "AutoKeyEngine.h"
#include "vJob.h"

namespace {

class JobProgress : public lipsync::AutoKeyProgress {
 public:
  explicit JobProgress(vJobControl& control) : control(control) {}
  void Report(double fraction) override { control.Report(fraction); }
  bool Cancelled() const override { return control.Cancelled(); }

 private:
  vJobControl& control;
};

AutoKeyOutcome OutcomeOf(lipsync::AutoKeyCode code) {
  switch (code) {
    case lipsync::AutoKeyCode::Ok:
      return AutoKeyOutcome::Ok;
    case lipsync::AutoKeyCode::EmptyText:
      return AutoKeyOutcome::EmptyText;
    case lipsync::AutoKeyCode::NoFrames:
      return AutoKeyOutcome::NoFrames;
    case lipsync::AutoKeyCode::UnknownWords:
      return AutoKeyOutcome::UnknownWords;
    case lipsync::AutoKeyCode::NoAlignment:
      return AutoKeyOutcome::NoAlignment;
    case lipsync::AutoKeyCode::Cancelled:
      return AutoKeyOutcome::Cancelled;
    case lipsync::AutoKeyCode::ModelMissing:
      return AutoKeyOutcome::ModelMissing;
    case lipsync::AutoKeyCode::UnknownLanguage:
      return AutoKeyOutcome::UnknownLanguage;
  }
  return AutoKeyOutcome::NoAlignment;
}

class LipsyncEngine : public AutoKeyEngine {
 public:
  AutoKeyAnswer Run(const AutoKeyRequest& request, vJobControl& control) override {
    lipsync::ClipAudio audio;
    audio.data = request.data;
    audio.bytes = request.bytes;
    audio.sampleRate = request.sampleRate;
    audio.channels = request.channels;
    audio.bitsPerSample = request.bitsPerSample;
    lipsync::AutoKeyOptions options;
    options.fps = request.fps;
    options.firstFrame = request.firstFrame;
    options.endFrame = request.endFrame;
    options.lead = request.lead;
    options.exposure = request.exposure;
    options.language = request.language;
    JobProgress progress(control);
    const lipsync::AutoKeyResult result = lipsync::AutoKey(
        audio, request.text, options, request.shapeNames, request.phonemapPath, &progress);
    AutoKeyAnswer answer;
    answer.outcome = OutcomeOf(result.code);
    for (const lipsync::AutoKeyKey& k : result.keys) answer.keys.push_back({k.frame, k.phoneme});
    answer.unknownWords = result.unknownWords;
    answer.skippedShapes = result.skippedShapes;
    answer.detail = result.detail;
    return answer;
  }

  std::vector<std::pair<std::string, std::string>> Languages() override {
    return lipsync::Languages();
  }
};

}  // namespace

std::unique_ptr<AutoKeyEngine> MakeAutoKeyEngine() {
  return std::make_unique<LipsyncEngine>();
}
