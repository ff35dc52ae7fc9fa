#include "shell/input/input_state.h"

#include <SDL.h>

namespace tarvo::shell {

void AttachInput(Session& session, const KeyMap& map, InputState& input) {
  input.stale = true;
  session.setInputPoll([&map, &input](const InputLine& line, ButtonState& buttons, bool& noWait) {
    return PollInput(input, map, line, buttons, noWait);
  });
}

void DetachInput(Session& session) {
  session.setInputPoll({});
}

namespace {

// Reads the devices and works out both orientations' answers.
void Refresh(InputState& input, const KeyMap& map) {
  input.stale = false;
  if (!input.inFront) {
    input.horizontal = input.vertical = PolledInput{};
    input.fastForwardHeld = false;
    return;
  }
  const std::uint32_t now = SDL_GetTicks();
  if (!input.joystickReadOnce || now != input.lastJoystickRead) {
    input.joystickReadOnce = true;
    input.lastJoystickRead = now;
    UpdateJoystickState(input.joystick);
  }
  const bool joystick = ReadJoystick(input.joystick, input.joystickState);
  const JoystickSnapshot* pad = joystick ? &input.joystickState : nullptr;
  input.horizontal = MapControls(map, &input.keyboard, pad, false);
  input.vertical = MapControls(map, &input.keyboard, pad, true);
  const bool fastForward = input.horizontal.fastForwardHeld;
  if (fastForward && !input.fastForwardHeld) ++input.fastForwardPresses;
  input.fastForwardHeld = fastForward;
}

}  // namespace

bool PollInput(InputState& input, const KeyMap& map, const InputLine& line, ButtonState& buttons,
               bool& noWait) {
  if (input.stale || line.firstLine) Refresh(input, map);
  const PolledInput& polled = line.vertical ? input.vertical : input.horizontal;
  buttons = polled.buttons;
  noWait = polled.noWait;
  return polled.anyButton;
}

std::int32_t CaptureFromJoystick(InputState& input) {
  UpdateJoysticks(input.joystick, input.log);
  input.stale = true;
  if (!ReadJoystick(input.joystick, input.joystickState)) return -1;
  return CaptureJoystickControl(input.joystickState, input.captureArms);
}

void CheckJoystickPlugs(InputState& input) {
  const SDL_JoystickID before = input.joystick.instance;
  UpdateJoysticks(input.joystick, input.log);
  if (input.joystick.instance != before) input.stale = true;
}

}  // namespace tarvo::shell
