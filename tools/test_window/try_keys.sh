#!/bin/bash
# Goes through the test window with keys under a virtual display and prints what it said.
#   tools/test_window/try_keys.sh BUILD_DIR [LOG]
# Needs xvfb-run and xdotool.
set -euo pipefail
build=${1:?build folder}
log=$(realpath -m "${2:-$(mktemp -d)/speech.log}")
program="$(realpath "$build")/tools/test_window/tesma_test_window"
mkdir -p "$(dirname "$log")"

# Without a display, start again under a virtual one.
if [[ -z "${TESMA_TRY_KEYS_DISPLAY:-}" ]]; then
  TESMA_TRY_KEYS_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$log"
  cat "$log"
  exit 0
fi

drive() {
  "$program" "$log" &
  local app=$!
  local wid
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name "テスト画面" | head -1)
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  step() { xdotool "$@"; sleep 0.3; }
  step type --delay 80 "abc"
  step key Left
  step key shift+Left
  step key Tab
  step type --delay 80 "メモ"
  step key Tab
  step key Down
  step key Tab
  step key space
  step key Tab
  step key Tab
  step key Up
  step key Right
  step key End
  step key F1
  step key Escape
  step key n
  step key Escape
  step key y
  wait "$app" || true
}

drive
