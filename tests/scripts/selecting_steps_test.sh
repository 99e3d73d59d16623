#!/usr/bin/env bash
# A step that picks tests by name must fail when its pick runs no test: ctest and GoogleTest
# both pass an empty selection, so a renamed case would leave the step passing on nothing.
#
#   selecting_steps_test.sh REPOSITORY GTEST_PROGRAM CASE
#
# Every ctest call of the scripts and of CI that selects (-R, -L, -E, -I and their long forms)
# carries --no-tests=error (a listing, -N, runs nothing), every GoogleTest filter that selects runs through
# scripts/gtest-selected, and that script fails on a filter that matches nothing.
set -uo pipefail
root=$1 program=$2 case=$3
status=0
fail() { echo "$*" >&2; status=1; }

# Commands continued over several lines are read as one.
commands() { awk '{ if (sub(/\\$/, "")) { held = held $0; next } print FILENAME ":" FNR ": " held $0; held = "" }' "$@"; }

files=("$root"/scripts/* "$root"/.ci/run)
while IFS= read -r line; do
    [[ "$line" == *"--no-tests=error"* ]] || fail "selects tests but passes when none run (add --no-tests=error): $line"
done < <(commands "${files[@]}" | grep -E '(^|[^-[:alnum:]_])ctest ' | grep -v -E -- ' -N ' |
    grep -E -- ' -(R|L|E|I|LE|-tests-regex|-label-regex|-exclude-regex|-tests-information) ')
while IFS= read -r line; do
    [[ "$line" == *"gtest-selected"* ]] || fail "filters GoogleTest cases but passes when none match (run it through scripts/gtest-selected): $line"
done < <(commands "${files[@]}" | grep -v '^[^:]*/scripts/gtest-selected:' | grep -E -- "--gtest_filter=['\"]?[^-'\"]")

"$root/scripts/gtest-selected" "$program" --gtest_filter=NoSuchSuite.NoSuchCase >/dev/null 2>&1 &&
    fail "scripts/gtest-selected passed a filter that selects no case"
"$root/scripts/gtest-selected" "$program" --gtest_filter="$case" >/dev/null 2>&1 ||
    fail "scripts/gtest-selected failed a filter that selects $case"
exit $status
