#!/usr/bin/env bash
# Runs fuzz targets for a fixed time each on their seed corpus and prints the executions per
# second. A crash, leak, timeout or sanitizer report of any target makes the script fail; its
# input and log are kept under the work directory it names.
#
#   fuzz/run.sh [-j JOBS] BUILD_DIR [SECONDS] [TARGET ...]    (30 seconds, every target, one at a time)
set -uo pipefail
jobs=1
if [ "${1:-}" = "-j" ]; then
  jobs="$2"
  shift 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-30}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$binary" _fuzz)"); done
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/korvalin-fuzz-XXXXXX")"
# The targets' scratch trees are many small files made and removed for every input: memory is the
# place for them where there is some.
scratch="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm

run_target() {
  local name="$1" dict=()
  case "$name" in
    tic_*) dict=(-dict="$here/dict/tic.dict") ;;
    area_fix | area_round_trip) dict=(-dict="$here/dict/fix.dict") ;;
  esac
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  TMPDIR="$scratch" "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "${dict[@]}" \
    "$work/$name/corpus" "$here/corpus/$name" >"$work/$name/log" 2>&1
  echo $? >"$work/$name/status"
}

running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
printf '%-18s %9s %7s\n' target runs exec/s
for name in "${targets[@]}"; do
  log="$work/$name/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-18s %9s %7s\n' "$name" "${runs:--}" "${speed:--}"
  [ "$(cat "$work/$name/status" 2>/dev/null)" = 0 ] || failed+=("$name")
done
for name in "${failed[@]}"; do
  echo "---- $name failed (exit code $(cat "$work/$name/status" 2>/dev/null)); the end of its log:"
  grep -av '^#\|NEW_FUNC\|^INFO:' "$work/$name/log" | tail -40
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]} (inputs and logs in $work)"
  exit 1
fi
rm -rf "$work"
