#pragma once
// --xmodem-send and --xmodem-receive: the XMODEM transfers a run offers the emulated program,
// driven by its serial writes from the first frame on.
#include <cstdint>
#include <ostream>
#include <string>

#include "headless/options.h"
#include "xmodem/xmodem.h"

namespace tarvo {
struct Console;
}

namespace tarvo::headless {

struct HeadlessTransfer {
  xmodem::Transfer transfer;
  bool sent = false;            // the send file went out in full, EOT included
  xmodem::StepResult received;  // how the receive ended (kNone: it did not)
};

// Opens the send file and makes sure the receive file can be created, each with its first step,
// and installs the serial notice. On failure puts the complaint on `err` and returns false. The
// record must outlive the console's use of its hooks.
bool StartTransfers(HeadlessTransfer& run, Console& console, const Options& options,
                    std::ostream& err);

// After the last frame: complains of a transfer that did not end well. False when the receive
// file was not written.
bool FinishTransfers(const HeadlessTransfer& run, const Options& options, std::ostream& err);

}  // namespace tarvo::headless
