# Helpers for tests that drive the desktop program in a real X server: sourced, not run.
# Starts Xvfb on a free display number, and stops only the processes these helpers started.

x_pids=()

x_stop_all() {
  local pid
  for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${x_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  x_pids=()
}

# x_start: sets DISPLAY to a fresh Xvfb server of our own; returns 1 when none could be started.
# Xvfb picks a free display number itself and writes it to the file given by -displayfd.
x_start() {
  local numbers
  numbers=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers" >/dev/null 2>&1 &
  local pid=$! i
  for i in $(seq 1 100); do
    if [[ -s "$numbers" ]]; then
      x_pids+=("$pid")
      export DISPLAY=":$(tr -dc '0-9' <"$numbers")"
      rm -f "$numbers"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  rm -f "$numbers"
  return 1
}

# x_wait_window REGEX [SECONDS]: prints the id of the first visible window whose name matches.
x_wait_window() {
  local regex=$1 limit=${2:-20} i id
  for i in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# x_wait_file PATH [SECONDS]: waits until PATH exists.
x_wait_file() {
  local path=$1 limit=${2:-10} i
  for i in $(seq 1 $((limit * 10))); do
    [[ -e "$path" ]] && return 0
    sleep 0.1
  done
  return 1
}
