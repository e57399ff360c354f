#!/bin/sh
# Lays the demo system out afresh, puts a copy of korvalin beside its korvalin.cfg and runs it.
set -e
binary=$1
target=$2
rm -rf "$target"
mkdir -p "$target"
cp -R examples/demo/. "$target"/
cp "$binary" "$target"/korvalin
cd "$target"
echo "== korvalin $*"
set +e
./korvalin
code=$?
echo "== exit code $code"
