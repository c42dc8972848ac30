#!/usr/bin/env bash
# atspi_test.sh BUILD_DIR: テスマ2 as a screen reader finds it through AT-SPI. A session bus of the test's
# own (dbus-run-session, which starts the accessibility bus on demand) and a virtual display (xvfb-run) are
# started for it and end with it. On a data set with three entries for today the tree must show the
# program's readings on the grid cells, each choice row labelled by its caption, the state in the editor
# settings' check cell and the menu items without their padding; a focus move is spoken until the desktop
# says a screen reader runs, and not after, also in a program started while it runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "${1:-}" != --inside ]; then
  build=$(realpath "$1")
  for tool in dbus-run-session xvfb-run gdbus sqlite3 iconv; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is missing (scripts/deps installs it)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/deps installs it)"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  QT_QPA_PLATFORM=offscreen "$root/scripts/startup_time" --prepare "$work/app" "$build/app/tesma2" >/dev/null
  # Nothing of the user's session: its buses and display are not reached, and the accessibility bus, which
  # keeps ScreenReaderEnabled in the desktop settings, keeps it in memory under a home of the test's own.
  mkdir -p "$work/home"
  env -u AT_SPI_BUS_ADDRESS -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME \
    HOME="$work/home" GSETTINGS_BACKEND=memory \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$work"
  exit
fi

work=$2
app=$work/app
log=$app/speech.log
tree() { /usr/bin/python3 "$here/atspi_tree.py" "$@"; }
pid=
press=
cleanup() {
  # Only what this script started.
  [ -n "$press" ] && kill "$press" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT

# wait_for WHAT COMMAND...: until COMMAND succeeds, for up to 30 s; fails with WHAT.
wait_for() {
  local what=$1 tenths
  shift
  for ((tenths = 0; tenths < 300; tenths++)); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || {
      cat "$work/output.txt" >&2
      fail "the program ended"
    }
    sleep 0.1
  done
  echo "--- speech:" >&2
  cat "$log" >&2
  fail "$what"
}
# spoken START: a text starting with START was spoken on the primary path.
spoken() { grep -q "^PRIMARY"$'\t'"$1" "$log"; }
# has FILE ROLE NAME [LABELS [CHECK]]: the tree in FILE holds that object.
has() {
  local want
  want=$(printf '%s\t%s\t%s\t%s' "$2" "$3" "${4:-}" "${5:-}")
  # Read to the end: an early exit of grep -q would fail the pipe.
  sed 's/^ *//' "$1" | grep -xF "$want" >/dev/null || {
    cat "$1" >&2
    fail "no '$want' in the tree above"
  }
}
# titled TITLE: a dialog of that title is open (the entry window's title follows the focused row).
titled() { tree dump tesma2 | sed 's/^ *//' | grep -xF "$(printf 'dialog\t%s\t\t' "$1")" >/dev/null; }
# A menu item run through AT-SPI returns only when the window it opened closes.
press() {
  tree press tesma2 "$1" &
  press=$!
}
closed() {
  tree press tesma2 "$1"
  wait "$press" || fail "the window opened by the menu item did not close cleanly"
  press=
}

: >"$log"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$app/tesma2" >"$work/output.txt" 2>&1 &
pid=$!
wait_for "the main window said nothing" spoken ""

tree dump tesma2 >"$work/main.txt"
has "$work/main.txt" "table cell" "開始時刻 9時30分"
has "$work/main.txt" "table cell" "件名 定例会議"
has "$work/main.txt" "table cell" "分類1 登録なし"
has "$work/main.txt" "menu item" "データの新規作成(N) Ctrl+N"
has "$work/main.txt" "menu item" "データ追加(A) F2"

press "データ追加(A) F2"
wait_for "the entry window did not open" spoken "追加 日付 "
tree dump tesma2 >"$work/entry.txt"
has "$work/entry.txt" "combo box" "登録なし" "分類1"
has "$work/entry.txt" "combo box" "登録なし" "分類3"
has "$work/entry.txt" "text" "件名" "件名"

tree focus tesma2 text 件名
wait_for "the focus move to 件名 was not spoken" spoken "追加 件名 の　文字入力"
# What a screen reader sets when it starts.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled "<true>" >/dev/null
sleep 1
tree focus tesma2 text 場所
wait_for "the focus did not move to 場所" titled "追加 場所"
sleep 0.5
if grep -q "^PRIMARY"$'\t'"追加 場所" "$log"; then
  cat "$log" >&2
  fail "beside a screen reader the focus move to 場所 was spoken"
fi
closed "終了(X)"

press "エディタの設定(E)"
wait_for "the editor settings did not open" spoken "エディタ設定 "
tree dump tesma2 >"$work/editors.txt"
has "$work/editors.txt" "table cell" "設定 ﾁｪｯｸ "
has "$work/editors.txt" "table cell" "エディタ名 テキストエディタ"
closed "終了(X)"

# Started while the screen reader runs: the program asks the bus at start.
kill "$pid"
wait "$pid" 2>/dev/null || true
: >"$log"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$app/tesma2" >"$work/output.txt" 2>&1 &
pid=$!
wait_for "the main window said nothing after the second start" spoken ""
press "データ追加(A) F2"
wait_for "the entry window did not open after the second start" spoken "追加 日付 "
tree focus tesma2 text 件名
wait_for "the focus did not move to 件名" titled "追加 件名"
sleep 0.5
if grep -q "^PRIMARY"$'\t'"追加 件名" "$log"; then
  cat "$log" >&2
  fail "started beside a screen reader, the program spoke the focus move to 件名"
fi
closed "終了(X)"
echo "ok: readings on the cells, labels on the choice rows, focus moves left to the screen reader"
