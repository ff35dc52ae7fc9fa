#pragma once
// The console's input poll: the keyboard table the window keeps, the joystick, and the answers
// worked out once per frame for either orientation.
#include <cstdint>

#include "shell/input/control_codes.h"
#include "shell/input/joystick.h"
#include "shell/input/key_map.h"
#include "shell/session/session.h"

namespace tarvo::shell {

// Everything the input keeps between polls.
struct InputState {
  KeyboardTable keyboard{};  // the main window's keys, from its key events
  JoystickDevice joystick;
  JoystickSnapshot joystickState = RestingJoystick();  // the last reading
  CaptureArms captureArms{};  // kept from one opening of the key dialog to the next
  LogSink log;                // the console's log
  // The answers of the current frame, worked out once per frame for either orientation.
  PolledInput horizontal, vertical;
  bool stale = true;                   // work the answers out again at the next poll
  std::uint32_t lastJoystickRead = 0;  // host milliseconds
  bool joystickReadOnce = false;
  bool inFront = true;           // the main window is in front; nothing is read while it is not
  bool fastForwardHeld = false;  // the joystick's fast-forward control, at the last reading
  int fastForwardPresses = 0;    // presses of it since the window last took them
};

// Makes `input`, read through `map`, the session's input sink.
void AttachInput(Session& session, const KeyMap& map, InputState& input);
// Puts the poll that reads nothing back.
void DetachInput(Session& session);

// The poll itself: fills `buttons` and NO WAIT, counts presses of the joystick's fast-forward
// control; true while any button is held. The devices are
// read once per frame (at its first line), the joystick at most once per host millisecond; the
// other lines are answered from that reading, with the horizontal or vertical half of the key map
// chosen by the console's orientation on every call. It allocates and logs nothing: controllers
// come and go in CheckJoystickPlugs.
bool PollInput(InputState& input, const KeyMap& map, const InputLine& line, ButtonState& buttons,
               bool& noWait);

// Reads the joystick now and returns a control freshly moved on it, or -1 (the key dialog).
std::int32_t CaptureFromJoystick(InputState& input);

// Takes a controller plugged in or pulled out since the last call (the program does so every
// kPlugCheckMs on its event loop): opened or dropped, and named in the log.
void CheckJoystickPlugs(InputState& input);
inline constexpr int kPlugCheckMs = 200;

}  // namespace tarvo::shell
