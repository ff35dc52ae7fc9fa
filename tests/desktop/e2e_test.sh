#!/usr/bin/env bash
# The desktop program in a real X server, used as a person would: the installed layout started on
# the demo cartridge, keys sent with xdotool, the window's picture taken with ImageMagick, and the
# files it leaves checked after it is closed through its own menu. Skipped (exit 77) where Xvfb,
# xdotool or ImageMagick are missing.
#   e2e_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: where to copy the README's pictures)
set -euo pipefail
build=$(realpath "$1")
shots=${2:-}
here=$(dirname "$(realpath "$0")")
for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
source "$here/x_session.sh"

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  x_stop_all
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

x_start || { echo "skipped: Xvfb cannot start"; exit 77; }
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The installed layout, and a portable copy of it in a folder of its own.
cmake --install "$build" --prefix "$work/usr" >/dev/null
portable=$work/portable
mkdir -p "$portable"
cp "$work/usr/bin/tarvo" "$work/usr/bin/tarvo-headless" "$portable/"
demo=$work/usr/share/tarvo/tarvo-demo.wsc
headless=$portable/tarvo-headless

# Starts tarvo from FOLDER with ARGS..., sets $app_pid and $win (the main window).
start_tarvo() {
  local folder=$1
  shift
  (cd "$folder" && exec "$folder/tarvo" "$@") >"$work/tarvo.out" 2>&1 &
  app_pid=$!
  x_pids+=("$app_pid")
  win=$(x_wait_window 'Tarvo$' 20) || { cat "$work/tarvo.out"; return 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null || true
}

# Closes tarvo through File > Exit and waits for it to end.
exit_tarvo() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --window "$win" alt+f
  sleep 0.3
  xdotool key x
  local i
  for i in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "File > Exit did not end the program"
    kill -9 "$app_pid"
  fi
  wait "$app_pid" 2>/dev/null || true
}

# The picture of the window's display area: the window shot, less the menu and status bars,
# reduced to the LCD's own pixels (video size 2 by default).
shoot() {
  import -window "$win" "$1"
}

# Pixels (of 224 x 144) that differ by more than 12 % between the window's picture and an image.
picture_difference() {
  local window_png=$1 reference=$2
  # The display sits under the menu bar: find it by its size, 448 x 288 at video size 2.
  local height
  height=$(identify -format '%h' "$window_png")
  local top=$(((height - 288) / 2))
  # Try each offset the menu bar may take and keep the best match.
  local best=999999 offset diff
  for offset in $(seq 0 2 $((height - 288))); do
    diff=$(convert "$window_png" -crop "448x288+0+$offset" +repage -sample 224x144 \
      "$reference" -fuzz 12% -metric AE -compare -format '%[distortion]' info: 2>/dev/null || true)
    diff=${diff%.*}
    [[ -n "$diff" && "$diff" -lt "$best" ]] && best=$diff
  done
  : "$top"
  echo "$best"
}

# eventually SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; false after SECONDS.
eventually() {
  local limit=$1 i
  shift
  for i in $(seq 1 $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# The window's size: "WIDTH HEIGHT".
geometry() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}'
}

# The ship's X position (sprite 0's X byte) in a save state.
ship_x() {
  "$headless" --frames 0 --load-state "$1" --dump-ram 0E03:1 "$demo" | awk '{print $2}'
}

title_is_a_cartridge() { [[ "$(xdotool getwindowname "$win")" == *" - Tarvo" ]]; }
size_is() { [[ "$(geometry "$1")" == "$2 $3" ]]; }

echo "== portable copy on the demo cartridge"
start_tarvo "$portable" "$demo"
eventually 15 title_is_a_cartridge || true
sleep 1
title=$(xdotool getwindowname "$win")
[[ "$title" == *" - Tarvo" ]] && pass "title $title" || fail "title '$title'"

shoot "$work/first.png"
"$headless" --frames 150 --screenshot "$work/headless.png" "$demo" >/dev/null
total=$((224 * 144))
diff=$(picture_difference "$work/first.png" "$work/headless.png")
# The clock line, the ticker and the stars move from frame to frame; the rest is the same scene.
if ((diff < total / 4)); then pass "picture is the demo's ($diff of $total pixels differ)"; else
  fail "picture differs from tarvo-headless's in $diff of $total pixels"; fi
black=$(convert -size 224x144 xc:black "$work/black.png" && picture_difference "$work/first.png" "$work/black.png")
((black > total / 2)) || fail "the picture is nearly black ($black pixels differ from black)"
[[ -n "$shots" ]] && cp "$work/first.png" "$shots/window-colour.png"

# save_slot N: Shift+FN saves state slot N; waits for its file.
save_slot() {
  xdotool key --window "$win" "shift+F$1"
  x_wait_file "$portable/save/tarvo-demo.00$1" || fail "Shift+F$1 wrote no slot file"
  sleep 0.3
}

# A state slot before and after the X pad: Shift+F1 saves slot 1, Right moves the ship.
save_slot 1
xdotool keydown --window "$win" Right
sleep 1
xdotool keyup --window "$win" Right
sleep 0.2
save_slot 2
before=$(ship_x "$portable/save/tarvo-demo.001")
after=$(ship_x "$portable/save/tarvo-demo.002")
if [[ -n "$before" && -n "$after" ]] && ((16#$after > 16#$before)); then
  pass "the ship moved right under the X pad ($before -> $after)"
else fail "ship X $before -> $after"; fi
# F1 loads slot 1 again: the ship is back where it was.
xdotool key --window "$win" F1
sleep 0.5
save_slot 3
back=$(ship_x "$portable/save/tarvo-demo.003")
[[ "$back" == "$before" ]] && pass "F1 brought the ship back ($back)" || fail "after F1 ship X $back, slot 1 $before"

# F12 writes the numbered screenshot.
xdotool key --window "$win" F12
x_wait_file "$portable/screenshot/tarvo-demo[000].png" && pass "F12 wrote the screenshot" ||
  fail "F12 wrote no screenshot"

# Alt+Enter: full screen at the desktop's size, and back to the window's size.
read -r width0 height0 < <(geometry "$win")
xdotool key --window "$win" alt+Return
eventually 10 size_is "$win" 1280 1024 || true
full=$(x_wait_window 'Tarvo$' 5 || true)
read -r width1 height1 < <(geometry "$full")
[[ "$width1" == 1280 && "$height1" == 1024 ]] && pass "full screen ${width1}x$height1" ||
  fail "full screen gave ${width1}x$height1"
import -window root "$work/full.png"
# Saved in full screen, after one Alt+Enter: for the music switch below.
xdotool key --window "$full" shift+F6
x_wait_file "$portable/save/tarvo-demo.006" || fail "Shift+F6 wrote no slot file in full screen"
sleep 0.3
xdotool key --window "$full" alt+Return
eventually 10 size_is "$full" "$width0" "$height0" || true
win=$(x_wait_window 'Tarvo$' 5)
read -r width2 height2 < <(geometry "$win")
[[ "$width2" == "$width0" && "$height2" == "$height0" ]] && pass "back to ${width2}x$height2" ||
  fail "after full screen ${width2}x$height2, before ${width0}x$height0"

# A RAM byte of the demo (hexadecimal) in a save state.
ram_byte() {
  "$headless" --frames 0 --load-state "$1" --dump-ram "$2:1" "$demo" | awk '{print $2}'
}
# Alt+Enter is the program's: Enter (START) did not reach the demo, whose music switch is unchanged.
xdotool windowfocus --sync "$win" 2>/dev/null || true
save_slot 4
music_before=$(ram_byte "$portable/save/tarvo-demo.003" 0116)
music_after=$(ram_byte "$portable/save/tarvo-demo.006" 0116)
[[ -n "$music_before" && "$music_before" == "$music_after" ]] &&
  pass "Alt+Enter left the demo's music switch alone ($music_after)" ||
  fail "the music switch went $music_before -> $music_after over Alt+Enter"

# A lone Alt tap leaves the arrows with the game: Down then flies the ship down, no menu opens.
xdotool key --window "$win" alt
sleep 0.3
xdotool keydown --window "$win" Down
sleep 1
xdotool keyup --window "$win" Down
sleep 0.3
save_slot 5
y_before=$(ram_byte "$portable/save/tarvo-demo.004" 0E02)
y_after=$(ram_byte "$portable/save/tarvo-demo.005" 0E02)
if [[ -n "$y_before" && -n "$y_after" ]] && ((16#$y_after > 16#$y_before)); then
  pass "after a lone Alt, Down flew the ship down ($y_before -> $y_after)"
else fail "after a lone Alt the ship Y went $y_before -> $y_after"; fi

# F12 while paused writes the paused frame at once.
xdotool key --window "$win" ctrl+p
sleep 0.3
xdotool key --window "$win" F12
x_wait_file "$portable/screenshot/tarvo-demo[001].png" && pass "F12 while paused wrote the screenshot" ||
  fail "F12 while paused wrote no screenshot"
xdotool key --window "$win" ctrl+p

# A window forced to another size shows the picture scaled up, centred, in the whole window.
read -r width0 height0 < <(geometry "$win")
xdotool windowsize --sync "$win" $((width0 + 300)) $((height0 + 200)) 2>/dev/null || true
sleep 0.5
import -window "$win" "$work/forced.png"
[[ "$(identify -format '%w %h' "$work/forced.png")" == "$((width0 + 300)) $((height0 + 200))" ]] ||
  fail "the window did not keep the forced size ($(identify -format '%w %h' "$work/forced.png"))"
# Beside the scaled picture the window is black, not the grey field of a window left as it was.
middle=$(convert "$work/forced.png" -gravity center -crop 1x1+0+0 -format '%[pixel:p{0,0}]' info:)
grey=$(convert "$work/forced.png" -format '%[pixel:p{'$((width0 + 290))','$((height0 / 2))'}]' info:)
[[ "$grey" == "srgb(0,0,0)" ]] &&
  pass "the forced window is filled (middle $middle, right edge $grey)" ||
  fail "the forced window shows a grey field ($grey)"
xdotool windowsize --sync "$win" "$width0" "$height0" 2>/dev/null || true
sleep 0.3

# Ctrl+T stops: the picture no longer changes.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" ctrl+t
# Stopped: two pictures taken 0.7 s apart are the same (the key may take a moment under load).
picture_holds_still() {
  shoot "$work/stop1.png"
  sleep 0.7
  shoot "$work/stop2.png"
  moved=$(compare -metric AE "$work/stop1.png" "$work/stop2.png" null: 2>&1 || true)
  [[ "${moved%% *}" == 0 ]]
}
eventually 8 picture_holds_still && pass "Ctrl+T stopped the emulation" ||
  fail "picture still changes after Ctrl+T ($moved)"
exit_tarvo

ini=$portable/Tarvo.ini
for section in DIRECTORIES VIDEO SOUND KEYBOARD JOYSTICK RECENT CONFIG WINDOW; do
  grep -q "^\[$section\]" "$ini" || fail "Tarvo.ini has no [$section]"
done
grep -q "^RECENT0=.*tarvo-demo.wsc" "$ini" && pass "Tarvo.ini holds the demo as recent file" ||
  fail "RECENT0 is not the demo"
[[ -s "$portable/sram/tarvo-demo.sav" ]] && pass "the cartridge RAM was saved" || fail "no tarvo-demo.sav"
grep -q "^Wonderswan emulator Tarvo" "$portable/Tarvo.log" && grep -q "^rom:" "$portable/Tarvo.log" &&
  grep -q "^saving " "$portable/Tarvo.log" && pass "Tarvo.log holds the banner, the cartridge and the saves" ||
  fail "Tarvo.log: $(head -c 400 "$portable/Tarvo.log")"

echo "== linked to tarvo-headless: the demo's two ships"
# The partner listens; it starts the demo's two-player mode and flies its ship down. The window
# connects through SIO > Link: Connect... and shows the partner's ship in the shot's colours.
link_port_file=$work/link-port
"$headless" --frames 1200 --clock 2026-01-01T00:00:00 --link-listen 127.0.0.1:0 \
  --link-port-file "$link_port_file" --press 10-10:YLEFT,YRIGHT --press 20-60:XDOWN \
  --screenshot "$work/partner.png" "$demo" >"$work/partner.out" 2>"$work/partner.err" &
partner_pid=$!
x_pids+=("$partner_pid")
# Pixels in the partner ship's own colours (palette 13: F50 F70 730 310 FD6 FC4).
partner_pixels() {
  convert "$1" txt:- | grep -c -E '#(F05000|F07000|703000|301000|F0D060|F0C040)' || true
}
if x_wait_file "$link_port_file" 10; then
  start_tarvo "$portable" "$demo"
  eventually 15 title_is_a_cartridge || true
  xdotool key --window "$win" alt+s
  sleep 0.3
  xdotool key c
  if dialog=$(x_wait_window '^Link: Connect$' 10); then
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type "127.0.0.1:$(cat "$link_port_file")"
    xdotool key Return
    sleep 0.3
    # Back in the game window (with Auto Pause the game waits while another window is in front).
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    linked_in_log() { grep -q 'Link: linked to a partner playing "tarvo-demo"' "$portable/Tarvo.log"; }
    eventually 10 linked_in_log && pass "the window linked to tarvo-headless" ||
      fail "no link in Tarvo.log: $(grep Link "$portable/Tarvo.log" | head -3)"
    two_ships() {
      shoot "$work/linked.png"
      (($(partner_pixels "$work/linked.png") > 40))
    }
    eventually 15 two_ships && pass "the window shows the partner's ship" ||
      fail "no partner ship in the window ($(partner_pixels "$work/linked.png") pixels)"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --window "$win" alt+s
    sleep 0.3
    xdotool key d
  else fail "SIO > Link: Connect... opened no dialog"; fi
  partner_done() { ! kill -0 "$partner_pid" 2>/dev/null; }
  eventually 60 partner_done || fail "tarvo-headless did not end"
  wait "$partner_pid" 2>/dev/null || true
  grep -q 'Link: linked to a partner playing "tarvo-demo"' "$work/partner.err" &&
    grep -q 'the console runs on alone' "$work/partner.err" &&
    pass "tarvo-headless was linked, then ran on alone" || fail "partner: $(cat "$work/partner.err")"
  (($(partner_pixels "$work/partner.png") > 40)) && pass "tarvo-headless showed the window's ship" ||
    fail "no partner ship in tarvo-headless's picture"
  exit_tarvo
else fail "tarvo-headless did not listen"; fi

echo "== mono model, amber scheme (for the README's picture)"
sed -i -e 's/^VIDEO_SYSTEM=.*/VIDEO_SYSTEM=0/' -e 's/^VIDEO_COLOUR_SCHEME=.*/VIDEO_COLOUR_SCHEME=1/' "$ini"
start_tarvo "$portable" "$demo"
eventually 15 title_is_a_cartridge || true
sleep 2
shoot "$work/amber.png"
"$headless" --frames 150 --model mono --scheme amber --screenshot "$work/headless-amber.png" "$demo" >/dev/null
diff=$(picture_difference "$work/amber.png" "$work/headless-amber.png")
((diff < total / 4)) && pass "mono amber picture ($diff pixels differ)" || fail "mono amber picture differs in $diff pixels"
[[ -n "$shots" ]] && cp "$work/amber.png" "$shots/window-amber.png"
exit_tarvo

echo "== a missing cartridge on the command line"
start_tarvo "$portable" "$work/no-such-cartridge.wsc"
box=$(x_wait_window '^Error$' 10 || true)
if [[ -n "$box" ]]; then
  pass "a message box titled Error appeared"
  sleep 0.3
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  sleep 0.3
  xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1 && fail "Return did not close the box"
else fail "no Error box for a missing cartridge"; fi
sleep 0.5
[[ "$(xdotool getwindowname "$win")" == "Tarvo" ]] && pass "the window is still titled Tarvo" ||
  fail "window title $(xdotool getwindowname "$win")"
kill -0 "$app_pid" && pass "the program is still running" || fail "the program ended"
exit_tarvo

echo "== a cartridge dropped on the window"
if [[ -x "${TARVO_DRAG_SOURCE:-}" ]]; then
  start_tarvo "$portable"
  "$TARVO_DRAG_SOURCE" "$demo" >/dev/null 2>&1 &
  drag_pid=$!
  x_pids+=("$drag_pid")
  if source_win=$(x_wait_window '^drag source$' 10); then
    # Press in the source, move over the main window in steps (each move is offered to it), let go.
    xdotool mousemove --window "$source_win" 60 60
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    for xy in "700 500" "500 400" "300 200" "220 160" "210 150" "200 140" "190 130"; do
      xdotool mousemove $xy
      sleep 0.15
    done
    sleep 0.3
    xdotool mouseup 1
    eventually 10 title_is_a_cartridge || true
    title=$(xdotool getwindowname "$win")
    [[ "$title" == *"C54 - Tarvo" ]] && pass "the dropped demo was loaded ($title)" ||
      fail "after the drop the title is '$title'"
  else fail "the drag source did not open"; fi
  exit_tarvo
else
  echo "skipped: no drag source program (TARVO_DRAG_SOURCE)"
fi

echo "== a damaged Tarvo.ini"
head -c 3000 /dev/urandom >"$ini"
printf '\n[VIDEO]\nVIDEO_SIZE=%s\n' "$(head -c 100000 /dev/zero | tr '\0' 7)" >>"$ini"
start_tarvo "$portable" "$demo"
eventually 15 title_is_a_cartridge || true
sleep 0.5
read -r width3 height3 < <(geometry "$win")
[[ "$width3" == "$width0" && "$height3" == "$height0" ]] && pass "started with the default size" ||
  fail "damaged settings gave ${width3}x$height3"
exit_tarvo
grep -q "^VIDEO_SIZE=2$" "$ini" && pass "the exit wrote a whole settings file" || fail "Tarvo.ini not rewritten"

echo "== two copies in one folder"
# Both write Tarvo.log at once; then each exits in turn, writing Tarvo.ini and the battery files.
sav=$portable/sram/tarvo-demo.sav
sav_size=$(stat -c %s "$sav" 2>/dev/null || echo 0)
copy_pids=()
for copy in first second; do
  (cd "$portable" && exec "$portable/tarvo" "$demo") >"$work/$copy-copy.out" 2>&1 &
  copy_pids+=("$!")
  x_pids+=("$!")
  x_wait_window ' - Tarvo$' 20 >/dev/null || fail "the $copy copy did not open its window"
done
copies_shown() { (($(xdotool search --onlyvisible --name ' - Tarvo$' 2>/dev/null | wc -l) >= 2)); }
eventually 20 copies_shown || fail "the two copies' windows are not both shown"
sleep 1
for pid in "${copy_pids[1]}" "${copy_pids[0]}"; do
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
done
log=$portable/Tarvo.log
[[ "$(tr -d '\000' <"$log" | wc -c)" == "$(wc -c <"$log")" ]] && pass "Tarvo.log holds no NUL bytes" ||
  fail "Tarvo.log holds NUL bytes"
banners=$(grep -c '^Wonderswan emulator Tarvo' "$log" || true)
videos=$(grep -c '^video: display height' "$log" || true)
[[ "$banners" == 2 && "$videos" == 2 ]] && pass "Tarvo.log holds both copies' lines whole" ||
  fail "Tarvo.log: $banners banners, $videos video lines"
whole=1
for section in DIRECTORIES VIDEO SOUND KEYBOARD JOYSTICK RECENT CONFIG WINDOW; do
  [[ "$(grep -c "^\[$section\]$" "$ini")" == 1 ]] || whole=0
done
grep -q '^WIN_RECT=[0-9A-F]\{34\}$' "$ini" || whole=0
((whole)) && pass "Tarvo.ini is whole after both exits" || fail "Tarvo.ini: $(head -c 400 "$ini")"
[[ -s "$sav" && "$(stat -c %s "$sav")" == "$sav_size" ]] && pass "tarvo-demo.sav is whole ($sav_size bytes)" ||
  fail "tarvo-demo.sav is $(stat -c %s "$sav" 2>&1) bytes, was $sav_size"
leftovers=$(find "$portable" -name '*.tmp-*' | wc -l)
((leftovers == 0)) && pass "no temporaries left" || fail "$leftovers temporaries left"

echo "== installed: the files go to the per-user folder, never beside the program"
user_home=$work/home
mkdir -p "$user_home"
(cd "$user_home" && exec env HOME="$user_home" XDG_DATA_HOME= "$work/usr/bin/tarvo" "$demo") \
  >"$work/installed.out" 2>&1 &
app_pid=$!
x_pids+=("$app_pid")
if win=$(x_wait_window 'Tarvo$' 20); then
  sleep 1
  exit_tarvo
  data=$user_home/.local/share/tarvo
  [[ -f "$data/Tarvo.ini" && -f "$data/Tarvo.log" && -d "$data/sram" ]] &&
    pass "settings, log and saves in $data" || fail "per-user folder: $(ls -A "$data" 2>&1)"
  [[ ! -e "$work/usr/bin/Tarvo.ini" ]] || fail "the installed program wrote into its own folder"
else
  cat "$work/installed.out"
  fail "the installed program did not open its window"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all desktop checks passed"
