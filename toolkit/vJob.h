#pragma once

#include <functional>
#include <string>

class vCmdWindow;

// What long work sees of its progress box. Both calls are safe from the work's own thread.
class vJobControl {
 public:
  virtual ~vJobControl() = default;
  // Progress from 0 to 1; the box shows it on the GUI thread.
  virtual void Report(double fraction) = 0;
  // True once the user asked to stop: the work should return soon after.
  virtual bool Cancelled() const = 0;
};

// The result of a job the user cancelled; the work's own result is then dropped.
constexpr int vJobCancelled = -1000;

// Runs `work` off the GUI thread while a modal progress box (title, label, Cancel) keeps the
// window answering; returns the work's result, or vJobCancelled. The work must not touch the
// track or any widget: the caller applies what it produced once this returns.
int vRunJob(vCmdWindow* owner, const std::string& title, const std::string& label,
            const std::function<int(vJobControl&)>& work);
