#!/usr/bin/env bash
# khal, a calendar program of the desktop, takes the file the iCalendar export writes: every event is
# imported (khal refuses events it cannot read) and lists with its title on its day.
#   khal_import.sh PATH_OF_ical_sample_export
set -euo pipefail
exporter=$1
if ! command -v khal >/dev/null; then
  echo "khal is not installed (scripts/deps installs it)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$("$exporter" "$dir/export")
mkdir -p "$dir/calendar"
cat >"$dir/config" <<CONFIG
[calendars]
[[home]]
path = $dir/calendar
[sqlite]
path = $dir/khal.db
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[default]
default_calendar = home
CONFIG
export LC_ALL=C.UTF-8 HOME="$dir" XDG_CONFIG_HOME="$dir/xdg" XDG_DATA_HOME="$dir/data"
khal -c "$dir/config" import --batch "$file" 2>"$dir/import.err" || {
  cat "$dir/import.err" >&2
  exit 1
}
if grep -qi -E "error|warning" "$dir/import.err"; then
  echo "khal complained:" >&2
  cat "$dir/import.err" >&2
  exit 1
fi
imported=$(find "$dir/calendar" -name '*.ics' | wc -l)
if [ "$imported" -ne 4 ]; then
  echo "khal imported $imported events of 4" >&2
  exit 1
fi
listed=$(khal -c "$dir/config" list --format '{start-date} {start-time} {title} {location}' 2024-01-05 2024-01-09)
failed=0
for expected in "2024-01-05 09:30 打ち合わせ 会議室A" "2024-01-06  休み" "2024-01-07 22:00 夜勤" "2024-01-08 00:00 健診"; do
  if ! grep -qF -- "$expected" <<<"$listed"; then
    echo "khal does not list: $expected" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "khal lists:" >&2
  echo "$listed" >&2
  exit 1
fi
echo "khal imported and lists all 4 events"
