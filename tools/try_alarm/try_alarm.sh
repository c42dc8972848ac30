#!/bin/bash
# Starts the real program under a virtual display with a simple alarm set for the next minute and the
# speech going to a log, and prints when the alarm box was spoken, counted from the alarm's minute.
#   tools/try_alarm/try_alarm.sh [--window] APP_FOLDER [WORK_FOLDER]
# APP_FOLDER: a laid-out program folder (build/app). Needs xvfb-run and iconv; with --window the alarm
# is set through the simple alarm window by keys (xdotool) instead of being written beforehand.
set -euo pipefail
window=""
if [[ "${1:-}" == "--window" ]]; then
  window=1
  shift
fi
app=$(realpath "${1:?program folder}")
work=$(realpath -m "${2:-$(mktemp -d)}")

if [[ -z "${TESMA_TRY_ALARM_DISPLAY:-}" ]]; then
  TESMA_TRY_ALARM_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" ${window:+--window} "$app" "$work"
fi

# A copy of the program folder, so the run leaves the build as it was.
rm -rf "$work"
mkdir -p "$work/dat/試し"
cp -r "$app"/. "$work"/
rm -f "$work/Haset.ini" "$work/Ararm.ini"
log="$work/speech.log"
: >"$log"
cp "$work/kihon.dat" "$work/dat/試し/kihon.dat"
printf '[音声設定]\r\n出力=log\r\nログ=%s\r\n[データ設定]\r\nフォルダ設定=試し\r\n' "$log" | iconv -f UTF-8 -t CP932 >"$work/Haset.ini"

# Far enough from the end of a minute that the program is up before the next one begins.
while (( 10#$(date +%S) > 45 )); do sleep 1; done
at=$(date -d '+1 minute' +%Y%m%d,%-H%M)
due=$(date -d "$(date -d '+1 minute' +%Y-%m-%dT%H:%M:00)" +%s.%N)
if [[ -z "$window" ]]; then
  printf '%s,0,チャイム.wav,0,1,1,\r\n' "$at" | iconv -f UTF-8 -t CP932 >"$work/Ararm.ini"
fi

"$work/tesma2" >"$work/stdout.txt" 2>&1 &
pid=$!
if [[ -n "$window" ]]; then
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name "テスマ2" | head -1)
  xdotool windowfocus --sync "$wid"
  sleep 1
  step() { xdotool "$@"; sleep 0.4; }
  # 表示(&V), アラーム設定(&A), 簡単アラーム(&E); Tab to the time, the next minute, Tab to セット.
  step key alt+v
  step key a
  step key e
  step key Tab
  step key ctrl+a
  step type --delay 80 "${at#*,}"
  step key Tab Tab Tab
  step key space
  # アラーム設定を登録しますか: Yes.
  step key Return
fi
spoken=""
deadline=$(echo "$due + 10" | bc)
while [[ -z "$spoken" ]] && (( $(echo "$(date +%s.%N) < $deadline" | bc) )); do
  if grep -q 'テスマ2簡単アラーム' "$log"; then spoken=$(date +%s.%N); fi
  sleep 0.05
done
sleep 0.5
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

echo "alarm set for: $at${window:+ (through the window)}"
echo "speech log:"
cat "$log"
echo "Ararm.ini after the run: [$(iconv -f CP932 -t UTF-8 "$work/Ararm.ini" | tr -d '\r')]"
if [[ -n "$spoken" ]]; then
  printf 'box spoken %.2f s after the minute began\n' "$(echo "$spoken - $due" | bc)"
else
  echo "box NOT spoken within 10 s of the minute"
  exit 1
fi
