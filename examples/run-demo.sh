#!/bin/sh
# Lays the sample system (examples/demo) out afresh with the demo's input (examples/demo-input: a
# mail script waiting in data/, a TIC with its file in the secure inbound), puts a copy of korvalin
# beside its korvalin.cfg and runs it:
# once without command words (usage text; the mail script waiting in data/ is posted), once with a
# help request and an unknown word, then SIFTFIX TIC on the area-fix request lying in the netmail
# area and the TIC lying in the secure inbound.
# Then it shows what the runs left behind: the log, where the file went, the outbound flow files,
# the reply netmail and the routing file the request changed.
set -e
binary=$1
target=$2
rm -rf "$target"
mkdir -p "$target"
cp -R examples/demo/. "$target"/
cp -R examples/demo-input/. "$target"/
cp "$binary" "$target"/korvalin
target=$(cd "$target" && pwd)
# The demo's files name their own absolute paths as @ROOT@.
grep -rl '@ROOT@' "$target" | while read -r f; do
  sed -i "s|@ROOT@|$target|g" "$f"
done
cd "$target"

# A *.MSG header field: the text, then NULs up to the field's length.
field() {
  printf '%s' "$1"
  head -c $(($2 - ${#1})) /dev/zero
}
# A 16-bit little-endian header word.
word() {
  # shellcheck disable=SC2059
  printf "\\$(printf %03o $(($1 % 256)))\\$(printf %03o $(($1 / 256)))"
}
# The area-fix request of the downlink 2:240/200 (fix password DOWN as the subject's first word):
# link FIDO.TEST and list the areas it may have. It waits as 1.msg; the posted welcome becomes 2.msg.
mkdir -p mail/netmail
{
  field "Demo Downlink" 36
  field "Areafix" 36
  field "DOWN" 72
  field "17 Dec 26  05:00:00" 20
  word 0; word 5000; word 200; word 0; word 240; word 240
  head -c 8 /dev/zero
  word 0; word 1; word 0
  printf '\001INTL 2:240/5000 2:240/200\r\001MSGID: 2:240/200 0000d0d0\r'
  printf '+FIDO.TEST\r%%LIST\r'
  head -c 1 /dev/zero
} > mail/netmail/1.msg

show() {
  # Configuration files are written with CR LF; the console wants LF.
  if [ -f "$1" ]; then tr -d '\r' < "$1" | { iconv -f CP437 -t UTF-8 2>/dev/null || cat; }; else echo "(none)"; fi
}
# A *.MSG netmail readably: header names, subject, then the text lines (kludges marked with @).
showmsg() {
  echo "-- $1"
  printf 'From:    %s\n' "$(head -c 36 "$1" | tr -d '\000')"
  printf 'To:      %s\n' "$(head -c 72 "$1" | tail -c 36 | tr -d '\000')"
  printf 'Subject: %s\n' "$(head -c 144 "$1" | tail -c 72 | tr -d '\000')"
  printf 'Date:    %s\n' "$(head -c 164 "$1" | tail -c 20 | tr -d '\000')"
  tail -c +191 "$1" | tr -d '\000' | tr '\r\001' '\n@' | sed 's/^/  | /' |
    { iconv -f CP437 -t UTF-8 2>/dev/null || cat; }
}

set +e
for args in "" "TIC ? NOSUCHCOMMAND" "SIFTFIX TIC"; do
  echo "== korvalin $args"
  # shellcheck disable=SC2086
  ./korvalin $args
  echo "== exit code $?"
  echo
done
set -e
echo "== korvalin.log (written in UTF-8, like the console)"
cat korvalin.log
echo
echo "== korvalin.dat"
od -A d -t x1 korvalin.dat 2>/dev/null || echo "(none)"
echo
echo "== the TIC's file in its file echo files/nodediff, and the area's FILES.BBS"
ls -l files/nodediff 2>/dev/null || echo "(none)"
for f in files/nodediff/files.bbs files/nodediff/FILES.BBS; do
  [ -f "$f" ] && { echo "-- $f"; show "$f"; }
done
echo
echo "== left in the secure inbound"
ls -l inbound/secure 2>/dev/null || echo "(none)"
echo
echo "== outbound (flow files for the links; the file goes on to the downlink 2:240/200)"
find outbound ticker -type f 2>/dev/null | sort | while read -r f; do
  echo "-- $f"
  case "$f" in
    *.?lo|*.tic|*.tac) show "$f" ;;
  esac
done
echo
echo "== files written into work/ (rewritten configuration, posted mail scripts, the processed TIC)"
ls -l work 2>/dev/null || echo "(none)"
echo
echo "== netmail area mail/netmail: the welcome netmail, the area-fix request and its reply"
for f in $(ls mail/netmail/*.msg 2>/dev/null | sort -t/ -k3 -n); do
  showmsg "$f"
  echo
done
echo "== config/mailrout.cfg after the request (2:240/200 now linked to FIDO.TEST)"
show config/mailrout.cfg
