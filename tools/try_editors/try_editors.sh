#!/bin/bash
# Goes through the definition editor, the choice list editor and the password window of the real
# program by keys under a virtual display, printing what was said after each key, and takes pictures
# of the definition editor at zoom levels 1 and 4; then starts the program again, which must ask for
# the password that was set.
#   tools/try_editors/try_editors.sh APP_FOLDER [WORK_FOLDER]
# APP_FOLDER: a laid-out program folder (build/app). Needs xvfb-run, openbox, xdotool, iconv, xwd and netpbm.
set -euo pipefail
app=$(realpath "${1:?program folder}")
work=$(realpath -m "${2:-$(mktemp -d)}")

if [[ -z "${TESMA_TRY_EDITORS_DISPLAY:-}" ]]; then
  TESMA_TRY_EDITORS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$app" "$work"
fi

rm -rf "$work"
mkdir -p "$work/dat/試し" "$work/wm-home"
# A window manager gives the focus back to the main window when a window closes, as a desktop does.
HOME=$work/wm-home openbox >>"$work/wm-output.txt" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
cp -r "$app"/. "$work"/
rm -f "$work/Haset.ini" "$work/Form.ini" "$work/GridSize.dat"
log="$work/speech.log"
: >"$log"
haset() {
  printf '[音声設定]\r\n出力=log\r\nログ=%s\r\n[データ設定]\r\nフォルダ設定=試し\r\n[初回起動時]\r\n設定=しない\r\n[自動バックアップ]\r\nAutoBackUp=しない\r\n[表示設定]\r\n拡大設定=%s\r\n' \
    "$log" "$1" | iconv -f UTF-8 -t CP932 >"$work/Haset.ini"
}

pid=
start() {
  "$work/tesma2" >>"$work/stdout.txt" 2>&1 &
  pid=$!
  for ((i = 0; i < 200; i++)); do
    grep -q $'^PRIMARY\t' "$log" && break
    sleep 0.1
  done
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name "テスマ2" | head -1)
  xdotool windowfocus --sync "$wid" || true
  sleep 1
  echo "== start: $(tail -n 1 "$log")"
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# One key (or a text to type) and what was said after it.
step() {
  local before
  before=$(wc -c <"$log")
  xdotool "$@"
  sleep 0.6
  echo "-- $*"
  tail -c +"$((before + 1))" "$log" | { grep -v '^STOP$' || true; } | sed 's/^/     /'
}
# The whole screen, and the active window alone.
shot() {
  sleep 0.5
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/$1"
  xwd -id "$(xdotool getactivewindow)" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/window-$1"
  echo "== pictures $work/$1 $work/window-$1"
}

haset 1
start
echo "## 定義設定"
step key alt+m
step key d
step key Down
step key Down
step key Down
step key Down
step key Right
step key Right
step key Right
step key F3
step type --delay 120 "Title"
step key Return
step key Right
step key space
step key Up
step key End
step key Home
shot teigi-zoom1.png
step key F5
step key y
echo "## 各選択設定 1"
step key alt+m
step key s
step key Return
step key F2
step type --delay 120 "Work"
step key Return
step key Right
step key Right
step key k
step key Left
step key Delete
step key F5
step key y
echo "## 起動パスワード設定"
step key alt+m
step key p
step type --delay 120 " kagi42 "
step key Return
step key y
# The digest takes its moment; the program must have written the row before it is stopped.
sleep 3
stop

echo "## the next start"
cat "$log" >>"$work/all-speech.log"
: >"$log"
"$work/tesma2" >>"$work/stdout.txt" 2>&1 &
pid=$!
sleep 3
echo "== said: $(cat "$log" | grep PRIMARY | tail -n 2 | tr '\n' '|')"
shot password-prompt.png
step type --delay 120 "kagi42"
step key Return
stop

echo "## zoom 4"
haset 4
cat "$log" >>"$work/all-speech.log"
: >"$log"
start
step type --delay 120 "kagi42"
step key Return
step key alt+m
step key d
shot teigi-zoom4.png
step key Escape
stop
echo "== kihon.dat of the data set:"
iconv -f CP932 -t UTF-8 "$work/dat/試し/kihon.dat" | tr -d '\r' | sed -n '1,8p'
cat "$log" >>"$work/all-speech.log"
echo "== files holding the password (none expected): $(grep -rl kagi42 "$work" 2>/dev/null | tr '\n' ' ')"
