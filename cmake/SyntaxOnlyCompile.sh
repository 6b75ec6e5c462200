#!/bin/sh
# Compiler launcher of the syntax check: the compiler reads, checks and warns about the file
# without compiling it, and an empty object is left behind so that archive steps go on.
output=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && output=$argument
  previous=$argument
done
"$@" -fsyntax-only || exit
[ -z "$output" ] || : >"$output"
