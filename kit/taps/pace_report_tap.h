#pragma once
// --pace-report: how long each page was shown on the modelled display, said at the end.

#include "kit/run/pacing.h"
#include "kit/run/tap.h"

namespace zk {

class PaceReportTap final : public Tap {
  public:
    void onRefresh(Runner& runner) override;
    bool finish(Runner& runner, std::string* error) override;

  private:
    PaceReport report_;
};

}  // namespace zk
