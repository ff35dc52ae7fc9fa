#pragma once
// The host's sound devices behind the console's block ring.
namespace tarvo::shell {

struct ShellState;

// Start-up: gives the console its device maker and opens the output (after the settings).
void InstallSoundOutput(ShellState& state);
// Shut-down: closes the output.
void ShutdownSoundOutput(ShellState& state);

}  // namespace tarvo::shell
