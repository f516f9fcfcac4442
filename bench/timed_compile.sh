#!/usr/bin/env bash
# Runs a compiler command and appends its processor seconds (user + system, its children's
# included) and its output to $VAROK_COST_LOG. As ccache's prefix it times a whole build, so that
# bench/build_costs.py --log can rank its compilations:
#   CCACHE_DISABLE=1 CCACHE_PREFIX=$PWD/bench/timed_compile.sh VAROK_COST_LOG=/tmp/costs.log ninja
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
"$@"
status=$?
# `times` in this shell: in a pipeline it would count a subshell's children only.
times_file="$(mktemp)"
times >"$times_file"
read -r user sys < <(tail -n 1 "$times_file")
rm -f "$times_file"
awk -v u="$user" -v s="$sys" -v out="$out" '
  function secs(t,   m, x) { m = t; sub(/m.*/, "", m); x = t; sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
  BEGIN { printf "%.2f %s\n", secs(u) + secs(s), out }' >>"${VAROK_COST_LOG:-/dev/null}"
exit "$status"
