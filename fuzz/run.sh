#!/usr/bin/env bash
# Runs fuzz targets for a fixed time each on their seed corpus and prints the executions per
# second. A crash, leak, timeout or sanitizer report of any target makes the script fail; its
# input is kept under the work directory printed at the end.
#
#   fuzz/run.sh BUILD_DIR [SECONDS] [TARGET ...]     (default: 30 seconds, every target)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-30}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$binary" _fuzz)"); done
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/korvalin-fuzz-XXXXXX")"
# The targets' scratch trees are many small files made and removed for every input: memory is
# the place for them where there is some.
scratch="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm

failed=()
printf '%-20s %10s %8s\n' target runs exec/s
for name in "${targets[@]}"; do
  dict=()
  case "$name" in
    tic_*) dict=(-dict="$here/dict/tic.dict") ;;
    area_fix) dict=(-dict="$here/dict/fix.dict") ;;
  esac
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  log="$work/$name/log"
  TMPDIR="$scratch" "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "${dict[@]}" \
    "$work/$name/corpus" "$here/corpus/$name" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-20s %10s %8s\n' "$name" "${runs:--}" "${speed:--}"
  if [ $rc -ne 0 ]; then
    failed+=("$name")
    echo "---- $name failed (exit code $rc); the end of its log:"
    grep -v '^#\|NEW_FUNC\|^INFO:' "$log" | tail -40
    echo "----"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]} (inputs and logs in $work)"
  exit 1
fi
rm -rf "$work"
