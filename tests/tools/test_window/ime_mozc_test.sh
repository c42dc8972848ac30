#!/bin/bash
# Typing Japanese through a real input method: fcitx5 with Mozc and its Qt 6 frontend, under a virtual
# display and a private session bus, as an ordinary user (Mozc refuses to run as the super-user). The
# test window's field takes "kaigi": composing says nothing, Space converts and the candidate is said,
# Enter commits and the committed word is said.
#   tests/tools/test_window/ime_mozc_test.sh BUILD_DIR
# Ends with 77 (skipped) where the input method or the display tools are not installed.
set -euo pipefail
build=$(realpath "${1:?build folder}")
program="$build/tools/test_window/tesma_test_window"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [[ -z "${TESMA_IME_INNER:-}" ]]; then
  for tool in fcitx5 fcitx5-remote dbus-send Xvfb xdotool dbus-run-session openbox setpriv; do
    command -v "$tool" >/dev/null || {
      echo "skipped: $tool is not installed (scripts/deps --desktop)"
      exit 77
    }
  done
  compgen -G "/usr/lib/*/fcitx5/fcitx5-mozc.so" >/dev/null || {
    echo "skipped: fcitx5-mozc is not installed"
    exit 77
  }
  compgen -G "/usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so" >/dev/null || {
    echo "skipped: fcitx5-frontend-qt6 is not installed"
    exit 77
  }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  home="$work/home"
  mkdir -p "$home/.config/fcitx5/conf" "$work/run"
  # Mozc is the only input method beside the keyboard, and every field starts with it switched on.
  cat >"$home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
  printf '[Behavior]\nActiveByDefault=True\nShareInputState=All\n' >"$home/.config/fcitx5/config"
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$work"
    chmod 755 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  chmod 700 "$work/run"
  env HOME="$home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$home/.config" LANG=C.UTF-8 \
    QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx QT_QPA_PLATFORM=xcb TESMA_IME_INNER="$work" "${as_user[@]}" \
    dbus-run-session -- "$0" "$build"
  exit $?
fi

work=$TESMA_IME_INNER
log="$work/speech.log"
started=()
# What this script started ends with it; openbox may keep running on a TERM, so it is given a moment.
stop_started() {
  exec 2>/dev/null  # no job notices for what is ended here
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${started[@]}"; do
    for _ in $(seq 20); do
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$p" 2>/dev/null || true
  done
  # Mozc's server leaves its parent behind; the one this run started is the one with this run's home.
  for environ in /proc/[0-9]*/environ; do
    p=${environ#/proc/}
    p=${p%/environ}
    [ "$(cat "/proc/$p/comm")" = mozc_server ] || continue
    tr '\0' '\n' <"$environ" | grep -qx "HOME=$HOME" && kill "$p"
  done
}
trap stop_started EXIT
# A display of its own, on a number the server picks, so that tests running side by side do not meet.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.txt" 2>&1 &
started+=($!)
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.txt"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >/dev/null 2>&1 &
started+=($!)
fcitx5 >"$work/fcitx5.txt" 2>&1 &
started+=($!)
# Asked through fcitx5-remote, the bus would start a second fcitx5 of its own.
fcitx_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  fcitx_ready && break
  sleep 0.2
done
fcitx_ready || { cat "$work/fcitx5.txt"; fail "fcitx5 did not start"; }

"$program" "$log" >"$work/window.txt" 2>&1 &
app=$!
started+=("$app")
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
# Searched again until found: xdotool's search ends with an X error when another window (fcitx5's,
# openbox's) goes away while it is looked at.
wid=
for _ in $(seq 150); do
  wid=$(xdotool search --onlyvisible --name "テスト画面" 2>/dev/null | head -1) || true
  [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || { cat "$work/window.txt"; fail "the test window did not open"; }
xdotool windowfocus --sync "$wid"
lines() { if [ -e "$log" ]; then wc -l <"$log"; else echo 0; fi; }
said_since() { tail -n +"$(($1 + 1))" "$log" | grep -E "$2" || true; }
# Waits (at most 20 s, for a loaded machine) until a line matching $2 is said after line $1.
await() {
  for _ in $(seq 200); do
    [ -n "$(said_since "$1" "$2")" ] && return 0
    sleep 0.1
  done
  return 1
}
await 0 '^PRIMARY' || fail "the test window said nothing on opening"
# On a loaded machine the window's input context may reach fcitx5 well after the window said its
# first words; keys typed before it would go to the field as plain letters.
for _ in $(seq 100); do
  fcitx5-remote -o 2>/dev/null || true  # open already for every field; this only makes sure
  [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && break
  sleep 0.2
done
[ "$(fcitx5-remote 2>/dev/null)" = 2 ] || { cat "$work/fcitx5.txt"; fail "the input method never became active in the field"; }
sleep 0.5
mark=$(lines)
xdotool type --delay 120 "kaigi"
sleep 1.5  # time for anything that would be said
composing=$(said_since "$mark" '^(SECOND|CHAR)')
mark=$(lines)
xdotool key space
await "$mark" '^SECOND' || true
candidate=$(said_since "$mark" '^SECOND' | tail -1 | cut -f2)
mark=$(lines)
xdotool key Return
await "$mark" '^(SECOND|CHAR)' || true
committed=$(said_since "$mark" '^(SECOND|CHAR)' | tail -1 | cut -f2)
field_said=$(lines)

echo "while composing: ${composing:-(nothing)}"
echo "candidate: ${candidate:-(nothing)}"
echo "committed: ${committed:-(nothing)}"
[ -z "$composing" ] || fail "composing before a conversion was read: $composing"
[ -n "$candidate" ] || { cat "$work/fcitx5.txt"; fail "no candidate was read after Space (log: $field_said lines)"; }
[ "$committed" = "$candidate" ] || fail "the committed word '$committed' is not the candidate '$candidate'"
