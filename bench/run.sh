#!/bin/sh
# Runs every benchmark program; they print their own figures and never fail the build.
build=$1
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || echo "(benchmark $(basename "$b") ended with $?)"
done
