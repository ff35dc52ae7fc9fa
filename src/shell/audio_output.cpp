#include "shell/audio_output.h"

#include "shell/shell_state.h"

namespace tarvo::shell {

void InstallSoundOutput(ShellState&) {}
void ShutdownSoundOutput(ShellState&) {}

}  // namespace tarvo::shell
