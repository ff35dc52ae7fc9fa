# Helpers for tests that drive the desktop program in a real X server: sourced, not run.
# Starts Xvfb on a free display number, and stops only the processes these helpers started.

x_pids=()

x_stop_all() {
  local pid
  for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${x_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  x_pids=()
}

# x_start: sets DISPLAY to a fresh Xvfb server; returns 1 when none could be started.
x_start() {
  local n
  for n in $(seq 140 199); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    local pid=$!
    local i
    for i in $(seq 1 50); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1 || DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1; then
        x_pids+=("$pid")
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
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
