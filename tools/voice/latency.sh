#!/usr/bin/env bash
# tools/voice/latency.sh: the time from a request to the first sound of the Open JTalk module that
# scripts/voice sets up, and how fast a cancel silences it, on a private speech-dispatcher (no sound card:
# the player records when it starts and sleeps for the length of the piece instead of playing it).
#   tools/voice/latency.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
shared=${TESMA_SHARED_DIR:-$root/../shared}
work=$(mktemp -d)
trap '"$work/conf/speechd-test.sh" stop "$work/run" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

cp -r "$shared/speechd" "$work/conf"
sed "s|@SCRIPT@|$root/voice/tesma2-openjtalk|" "$root/voice/openjtalk-tesma2.conf.in" >"$work/conf/modules/openjtalk-tesma2.conf"
sed -i -e 's/^DefaultModule.*/DefaultModule "openjtalk-tesma2"/' "$work/conf/speechd.conf"
echo 'AddModule "openjtalk-tesma2" "sd_generic" "openjtalk-tesma2.conf"' >>"$work/conf/speechd.conf"
echo 'LanguageDefaultModule "ja" "openjtalk-tesma2"' >>"$work/conf/speechd.conf"
cat >"$work/player" <<PLAYER
#!/bin/sh
echo "\$(date +%s%N) \$\$" >>"$work/played"
exec sleep "\$(soxi -D "\$1")"
PLAYER
chmod +x "$work/player"
export TESMA2_VOICE_PLAYER="$work/player"
eval "$("$work/conf/speechd-test.sh" start "$work/run")"
export SPEECHD_ADDRESS

ms() { echo $(( ($2 - $1) / 1000000 )); }
measure() {
  local label=$1 text=$2 firsts=() cancels=()
  for _ in $(seq "$runs"); do
    : >"$work/played"
    local t0; t0=$(date +%s%N)
    spd-say -l ja -P message "$text"
    while [ ! -s "$work/played" ]; do sleep 0.005; done
    local first; first=$(head -1 "$work/played" | cut -d' ' -f1)
    firsts+=("$(ms "$t0" "$first")")
    local pid; pid=$(head -1 "$work/played" | cut -d' ' -f2)
    local tc; tc=$(date +%s%N)
    spd-say -C
    # Gone, or a zombie waiting for its parent: either way it plays no more.
    while [[ $(ps -o stat= -p "$pid" 2>/dev/null) == [^Z]* ]]; do sleep 0.002; done
    cancels+=("$(ms "$tc" "$(date +%s%N)")")
    sleep 0.3
  done
  printf '%s: request to first sound %s ms; cancel to silence %s ms\n' "$label" \
    "$(printf '%s\n' "${firsts[@]}" | sort -n | tr '\n' ' ')" "$(printf '%s\n' "${cancels[@]}" | sort -n | tr '\n' ' ')"
}
measure short "開始時刻 9時30分"
measure long "テスマ2 ニッカン表示 12月19日 土曜 5件 定例会議 開始時刻 9時30分 終了時刻 10時30分 場所 本社第一会議室、内容 来年度の予算について確認します。分類1 仕事 分類2 登録なし 分類3 登録なし メモ 資料を印刷して持参すること。"
