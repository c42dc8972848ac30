#!/bin/bash
# Runs Halvex from a medium made from the build under a virtual display, as its user does: the menu,
# the agreement and the standard install by keys (xdotool), its speech to a log, a screenshot of each
# window, and the installed program started once with --version.
#   tools/try_halvex/try_halvex.sh BUILD_DIR [WORK_FOLDER]
# Needs xvfb-run, openbox, xdotool, xwd, netpbm and iconv.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:?build folder}")
work=$(realpath -m "${2:-$(mktemp -d)}")

if [[ -z "${TESMA_TRY_HALVEX_DISPLAY:-}" ]]; then
  TESMA_TRY_HALVEX_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$work"
fi

rm -rf "$work"
mkdir -p "$work/home"
"$root/scripts/dist" --no-build "$build" "$work/medium" >/dev/null
log="$work/speech.log"
: >"$log"
# The speech settings join the shipped key in the setup program's own setting file.
printf '[音声設定]\r\n出力=log\r\nログ=%s\r\n' "$log" | iconv -f UTF-8 -t CP932 >>"$work/medium/Halvex.ini"

export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/home/.config
HOME=$work/wm openbox >/dev/null 2>&1 &
wm=$!
pid=
trap 'kill $pid $wm 2>/dev/null || true' EXIT
sleep 1
QT_QPA_PLATFORM=xcb "$work/medium/Halvex" >"$work/halvex-output.txt" 2>&1 &
pid=$!

waitfor() {
  for _ in $(seq 100); do
    grep -qF "$1" "$log" && return 0
    sleep 0.1
  done
  echo "not spoken: $1" >&2
  cat "$log" >&2
  exit 1
}
shot() { sleep 0.5; xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/$1.png"; }
step() { xdotool "$@"; sleep 0.5; }

waitfor $'SECOND\tテスマ2の 確認'
shot menu
step key space
waitfor $'SECOND\tライセンス '
shot license
step key Tab
step key space
waitfor '標準インストールの 確認'
shot install
step key space
waitfor 'にインストールしますか'
step key Return
waitfor 'インストールが完了しました'
step key Return
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "Halvex did not end"; exit 1; }
pid=

echo "speech log:"
cat "$log"
echo "installed: $(cd "$work/home/テスマ2" && ls -A | tr '\n' ' ')"
echo "shortcuts: $(cd "$work/home" && find Desktop .local/share/applications -name '*.desktop' 2>/dev/null | tr '\n' ' ')"
"$work/home/テスマ2/tesma2" --version
if grep -q $'^PRIMARY\t' "$log"; then echo "the primary path spoke"; exit 1; fi
echo "screenshots: $work/menu.png $work/license.png $work/install.png"
