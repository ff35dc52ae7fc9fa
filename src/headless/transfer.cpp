#include "headless/transfer.h"

#include "core/console.h"

namespace tarvo::headless {

namespace {

void Note(HeadlessTransfer& run, const xmodem::StepResult& step) {
  if (step.sendDone) run.sent = true;
  if (step.receive != xmodem::ReceiveEnd::kNone) run.received = step;
}

}  // namespace

bool StartTransfers(HeadlessTransfer& run, Console& console, const Options& options,
                    std::ostream& err) {
  if (options.xmodemSend.empty() && options.xmodemReceive.empty()) return true;
  console.hooks.serialSent = [&run, &console] {
    Note(run, xmodem::OnSerialSent(run.transfer, console));
  };
  xmodem::StepResult step;
  cart::FileResult why;
  if (!options.xmodemSend.empty()) {
    if (!xmodem::StartSend(run.transfer, console, options.xmodemSend, &step, &why)) {
      err << "XMODEM file cannot be opened: " << options.xmodemSend << " (" << why.error << ")\n";
      return false;
    }
    Note(run, step);
  }
  if (!options.xmodemReceive.empty()) {
    if (!xmodem::StartReceive(run.transfer, console, options.xmodemReceive, &step, &why)) {
      err << "XMODEM file cannot be created: " << options.xmodemReceive << " (" << why.error
          << ")\n";
      return false;
    }
    Note(run, step);
  }
  return true;
}

bool FinishTransfers(const HeadlessTransfer& run, const Options& options, std::ostream& err) {
  if (!options.xmodemSend.empty() && !run.sent) {
    err << "XMODEM file not sent in full: " << options.xmodemSend << '\n';
  }
  if (options.xmodemReceive.empty()) return true;
  switch (run.received.receive) {
    case xmodem::ReceiveEnd::kWritten: return true;
    case xmodem::ReceiveEnd::kNone:
      err << "XMODEM file not received (no EOT came): " << options.xmodemReceive << '\n';
      return false;
    case xmodem::ReceiveEnd::kDamaged:
      err << "XMODEM file damaged, not written: " << options.xmodemReceive << " (block "
          << run.received.damagedBlock << ")\n";
      return false;
    case xmodem::ReceiveEnd::kWriteFailed:
      err << "XMODEM file cannot be written: " << options.xmodemReceive << " ("
          << run.received.error << ")\n";
      return false;
  }
  return false;
}

}  // namespace tarvo::headless
