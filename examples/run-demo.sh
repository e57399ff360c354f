#!/bin/sh
# Lays the demo system out afresh, puts a copy of korvalin beside its korvalin.cfg and runs it:
# once without command words (usage text; the mail script waiting in data/ is posted), once with a
# help request and an unknown word.
# Then it shows what the runs left behind: the log, the run data and the files written into Work.
set -e
binary=$1
target=$2
rm -rf "$target"
mkdir -p "$target"
cp -R examples/demo/. "$target"/
cp "$binary" "$target"/korvalin
target=$(cd "$target" && pwd)
# The demo's files name their own absolute paths as @ROOT@.
grep -rl '@ROOT@' "$target" | while read -r f; do
  sed -i "s|@ROOT@|$target|g" "$f"
done
cd "$target"
set +e
for args in "" "TIC ? NOSUCHCOMMAND"; do
  echo "== korvalin $args"
  # shellcheck disable=SC2086
  ./korvalin $args
  echo "== exit code $?"
  echo
done
set -e
echo "== korvalin.log"
if [ -f korvalin.log ]; then iconv -f CP437 -t UTF-8 korvalin.log 2>/dev/null || cat korvalin.log; else echo "(none)"; fi
echo
echo "== korvalin.dat"
od -A d -t x1 korvalin.dat 2>/dev/null || echo "(none)"
echo
echo "== files written into work/ (rewritten configuration, posted mail scripts)"
ls -l work 2>/dev/null || echo "(none)"
echo
echo "== netmail area mail/netmail (the waiting mail script, posted by the first run)"
ls -l mail/netmail 2>/dev/null || echo "(none)"
