#!/usr/bin/env bash
# package_test.sh BUILD_DIR: makes the Debian package of the build, unpacks it into a temporary root with
# dpkg -x, and starts the program from there as an ordinary user whose speech goes to a log. The first start
# must make the user's files in that user's XDG data folder, speak its first question, and write nothing into
# the installed program folder.
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
info=$(dpkg-deb --info "$deb")
grep -q '^ Depends:.*libqt6widgets6' <<<"$info" || fail "the package names no Qt dependency"
dpkg -x "$deb" "$work/root"
program="$work/root/usr/bin/tesma2"
[ -L "$program" ] || fail "no /usr/bin/tesma2 link"
for f in usr/lib/tesma2/kihon.dat usr/lib/tesma2/Calender.txt usr/share/applications/tesma2.desktop \
    usr/share/icons/hicolor/scalable/apps/tesma2.svg usr/share/metainfo/tesma2.metainfo.xml \
    usr/share/man/man1/tesma2.1.gz; do
  [ -e "$work/root/$f" ] || fail "$f is not in the package"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$work/root/usr/share/applications/tesma2.desktop"; fi
version=$("$program" --version)
[[ $version =~ ^tesma2\ [0-9] ]] || fail "--version gave: $version"

# An ordinary user: the super-user runs the program as nobody.
home="$work/home"
mkdir -p "$home/.local/share/tesma2"
log="$home/speech.log"
printf '[音声設定]\r\n出力=log\r\nログ=%s\r\n' "$log" | iconv -f UTF-8 -t CP932 >"$home/.local/share/tesma2/Haset.ini"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home"
  chmod 755 "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR= "${as_user[@]}" "$program" >"$work/output.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q 'データファイルがありませんので新規に作成しますか' "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/output.txt"; fail "the program ended"; }
  sleep 0.2
done
grep -q 'データファイルがありませんので新規に作成しますか' "$log" || { cat "$work/output.txt"; fail "the first question was not spoken"; }
[ -d "$home/.local/share/tesma2/temp" ] || fail "no temp folder in the user's data folder"
left=$(cd "$work/root/usr/lib/tesma2" && ls -A | grep -v -x -E 'tesma2|Quorex|kihon.dat|Calender.txt|tsm2help.txt|Wave|規定定義' || true)
[ -z "$left" ] || fail "the program wrote into its installed folder: $left"
echo "ok: installed, started as $(stat -c %U "$home/.local/share/tesma2/temp"), files in the user's data folder"
