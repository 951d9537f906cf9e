#pragma once
// What the close sequence needs of the main window: the instrument polling
// and the keep-alive stopped, the sampler's needle put back, the run asked
// to stop and the sample page's results saved or dropped.  The main window
// installs one for its life.
#include "shell/CloseSequence.h"

class QTimer;
class TMainForm;
class TStartupConnection;

class TMainCloseHost : public ICloseHost {
 public:
  // `testTimer`: the instrument polling; `startup` (null: none): the
  // start-up connection with its keep-alive thread.
  TMainCloseHost(TMainForm& window, QTimer* testTimer, TStartupConnection* startup)
      : window_(window), testTimer_(testTimer), startup_(startup) {}
  void DisableTestTimer() override;
  void StopKeepAlive() override;
  void QuietKeepAlive() override;
  void ResetSamplerNeedle(const ExchangeStop* stop) override;
  void RequestSampleStop() override;
  bool SampleResultsSaved() override;
  QString SampleDataFileName() override;
  bool SampleRewriteAllowed() override;
  bool WriteSampleDataFile() override;
  bool ConfirmDropResults() override;
  void ForgetEmergencyCopy() override;

 private:
  TMainForm& window_;
  QTimer* testTimer_;
  TStartupConnection* startup_;
};
