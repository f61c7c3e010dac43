#include "vJob.h"

#include "vModalSeam.h"

int vRunJob(vCmdWindow* owner, const std::string& title, const std::string& label,
            const std::function<int(vJobControl&)>& work) {
  return vSeam().RunJob(owner, title, label, work);
}
