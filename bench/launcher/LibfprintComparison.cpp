// The software reader's matcher side by side with libfprint's image matcher
// on the same generated presses.  libfprint is fed through its virtual image
// device: FP_VIRTUAL_IMAGE names a socket on which the device reads
// [width, height] (two 32-bit integers) and the grey bytes of each press.
// Six fingers are enrolled (libfprint asks five presses, ours takes the
// first three of them), then every finger's six probes (rotations to 30
// degrees, shifts of a third of the image) are verified against the
// finger's own template and the next finger's.  The table gives accepted
// genuine and impostor verifications and the time of one verification
// (ours: the matching, with the extraction's time given apart; libfprint's
// includes its device's capture cycle, so it is an upper bound of its
// matching).
//
//   build-rel/bench/launcher/bench_fingerprint_libfprint
#include <fprint.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>

#include "support/FingerprintImages.h"
#include "support/VirtualReader.h"

using namespace fingerprint;
using namespace fingerprint_test;

namespace {

// Presses reach the virtual device from a thread of their own: the device
// reads them while a libfprint call runs the main loop on the calling thread.
using Feeder = VirtualReader;

struct EnrolFeed {
  Feeder* feeder;
  std::deque<GreyImage> presses;
  int stages;
};

void OnStage(FpDevice*, gint stage, FpPrint*, gpointer data, GError*) {
  auto* feed = static_cast<EnrolFeed*>(data);
  if (stage < feed->stages && !feed->presses.empty()) {
    feed->feeder->Push(feed->presses.front());
    feed->presses.pop_front();
  }
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const std::string socketPath = dir.filePath(QStringLiteral("virtual-image.sock")).toStdString();
  setenv("FP_VIRTUAL_IMAGE", socketPath.c_str(), 1);
  FpContext* context = fp_context_new();
  GPtrArray* devices = fp_context_get_devices(context);
  FpDevice* device = nullptr;
  for (guint i = 0; i < devices->len; ++i) {
    auto* d = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
    if (std::strcmp(fp_device_get_driver(d), "virtual_image") == 0) device = d;
  }
  GError* error = nullptr;
  if (!device || !fp_device_open_sync(device, nullptr, &error)) {
    std::printf("libfprint's virtual image device is not available%s%s\n", error ? ": " : "",
                error ? error->message : "");
    return 1;
  }
  Feeder feeder(socketPath);
  const int stages = fp_device_get_nr_enroll_stages(device);

  constexpr int kFingers = 6;
  std::vector<Finger> fingers;
  std::vector<FpPrint*> theirs;
  std::vector<std::vector<Minutia>> ours;
  for (int f = 0; f < kFingers; ++f) {
    fingers.push_back(GrowFinger(uint32_t(200 + f)));
    EnrolFeed feed{&feeder, {}, stages};
    std::vector<std::vector<Minutia>> presses;
    for (int k = 0; k < stages + 6; ++k) {  // spare presses for retries
      Press p;
      p.rotationDegrees = 3.0 * (k % 3) - 3;
      p.shiftX = 2.0 * k;
      p.seed = uint32_t(10 + k);
      feed.presses.push_back(RenderPress(fingers.back(), p));
      if (k < 3) presses.push_back(Extract(feed.presses.back()).minutiae);
    }
    ours.push_back(Merge(presses));
    feeder.Push(feed.presses.front());
    feed.presses.pop_front();
    FpPrint* print = fp_device_enroll_sync(device, fp_print_new(device), nullptr, OnStage, &feed, &error);
    if (!print) {
      std::printf("libfprint enrolment of finger %d failed: %s\n", f, error ? error->message : "?");
      return 1;
    }
    theirs.push_back(print);
  }

  const double probes[][3] = {{-30, 0, 0}, {30, 0, 0}, {0, 85, 0}, {0, 0, -85}, {-20, -60, 30}, {15, 40, 40}};
  int tries[2] = {0, 0}, oursAccepted[2] = {0, 0}, theirsAccepted[2] = {0, 0};
  double oursMs = 0, theirsMs = 0, extractMs = 0;
  int theirsRuns = 0, oursRuns = 0;
  for (int f = 0; f < kFingers; ++f)
    for (const auto& pr : probes) {
      Press p;
      p.rotationDegrees = pr[0];
      p.shiftX = pr[1];
      p.shiftY = pr[2];
      p.noise = 18;
      p.seed = uint32_t(700 + f * 13 + int(pr[0]));
      const GreyImage probe = RenderPress(fingers[size_t(f)], p);
      for (int impostor = 0; impostor < 2; ++impostor) {
        const int t = impostor ? (f + 1) % kFingers : f;
        ++tries[impostor];
        auto start = std::chrono::steady_clock::now();
        const std::vector<Minutia> minutiae = Extract(probe).minutiae;
        extractMs += Ms(start);
        start = std::chrono::steady_clock::now();
        const bool ourMatch = Verify(minutiae, ours[size_t(t)]);
        oursMs += Ms(start);
        ++oursRuns;
        oursAccepted[impostor] += ourMatch;
        feeder.Push(probe);
        gboolean match = FALSE;
        start = std::chrono::steady_clock::now();
        if (fp_device_verify_sync(device, theirs[size_t(t)], nullptr, nullptr, nullptr, &match, nullptr, &error)) {
          theirsMs += Ms(start);
          ++theirsRuns;
          theirsAccepted[impostor] += match ? 1 : 0;
        } else {
          g_clear_error(&error);  // a press the device asked again for counts as rejected
        }
      }
    }
  std::printf("\n%-28s %18s %18s %22s\n", "matcher", "genuine accepted", "impostor accepted", "ms per verification");
  std::printf("%-28s %12d of %3d %12d of %3d %22.2f\n", "software reader (ours)", oursAccepted[0], tries[0],
              oursAccepted[1], tries[1], oursMs / std::max(1, oursRuns));
  std::printf("%-28s %12d of %3d %12d of %3d %22.2f\n", "libfprint image matcher", theirsAccepted[0], tries[0],
              theirsAccepted[1], tries[1], theirsMs / std::max(1, theirsRuns));
  std::printf("(ours: matching only, extraction %.2f ms more; libfprint: its whole capture and match cycle)\n",
              extractMs / std::max(1, oursRuns));
  for (FpPrint* print : theirs) g_object_unref(print);
  fp_device_close_sync(device, nullptr, nullptr);
  g_object_unref(context);
  return 0;
}
