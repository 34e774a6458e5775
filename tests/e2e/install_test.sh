#!/usr/bin/env bash
# cmake --install into a temporary prefix: each program's manual page is there and reads
# without a warning from groff, and the completion is installed under each program's name,
# sources in a plain bash and completes the options, their values and the commands; every
# option the programs' --help names is one it completes.
set -euo pipefail
build=$1 meterctl=$2 metersim=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in meterctl metersim metermonitor; do
    page=$prefix/share/man/man1/$program.1
    if [[ ! -s $page ]]; then
        fail "no manual page $page"
        continue
    fi
    grep -q '^\.TH '"${program^^}"' "1"' "$page" || fail "$program.1 has no .TH line"
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed on $program.1"
    [[ -z $warnings ]] || fail "groff warns on $program.1: $warnings"
    text=$(MANWIDTH=100 man -l "$page" 2>/dev/null) || fail "man -l failed on $program.1"
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS EXAMPLES "SEE ALSO"; do
        grep -q "^$heading" <<<"$text" || fail "$program.1 has no $heading"
    done
    grep -q "^       $program - " <<<"$text" || fail "$program.1 has no name line"
done
man1=$prefix/share/man/man1
MANWIDTH=100 man -l "$man1/meterctl.1" | grep -q -- '--trace-format F' ||
    fail "meterctl.1 does not list --trace-format"
MANWIDTH=100 man -l "$man1/metermonitor.1" | grep -q -- '--demo' ||
    fail "metermonitor.1 does not list --demo"
MANWIDTH=100 man -l "$man1/metermonitor.1" | grep -qP '[\x{4e00}-\x{9fff}]' &&
    fail "metermonitor.1 is not in English"

completions=$prefix/share/bash-completion/completions
for program in meterctl metersim metermonitor; do
    [[ -s $completions/$program ]] || fail "no completion $completions/$program"
done

# What the completion offers for a command line whose last word is being completed.
complete_line() {
    local file=$1 function=$2
    shift 2
    bash --norc --noprofile -c 'source "$1" || exit 1; f=$2; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "$f"
        echo "${COMPREPLY[*]}"' _ "$file" "$function" "$@"
}
expect() {
    local want=$1
    shift
    local got
    got=$(complete_line "$completions/meterctl" "$@") || fail "completion failed: $*"
    [[ $got == "$want" ]] || fail "completing '${*:2}': got '$got', want '$want'"
}
expect "--parity" _meterctl meterctl --par
expect "--parity --parities" _meterctl meterctl scan --par
expect "none odd even" _meterctl meterctl read --parity ""
expect "odd" _meterctl meterctl read --parity = o
expect "1200 2400 4800 9600 19200" _meterctl meterctl --baud ""
expect "csv jsonl" _meterctl meterctl watch --interval 1000 --format ""
expect "table json csv" _meterctl meterctl --port /dev/ttyUSB0 read --format ""
expect "text jsonl" _meterctl meterctl read --trace-format ""
expect "9600,1200 9600,19200" _meterctl meterctl scan --bauds 9600,1
expect "read regs report" _meterctl meterctl --address 3 r
expect "1200 19200" _meterctl meterctl set baud 1
expect "--yes" _meterctl meterctl clear-energy --y
expect "--fault" _metersim metersim --fa
expect "zh en" _metermonitor metermonitor --lang ""

# The commands as the overview lists them, and the arguments that make each a whole line.
commands=$("$meterctl" --help | sed -n '/^Commands:/,/^$/p' | grep -oP '^  \K[a-z-]+' | sort -u)
[[ $(wc -w <<<"$commands") -ge 14 ]] || fail "the overview lists too few commands: $commands"
declare -A arguments=([set]="pt 5" [accuracy]=0.5 [regs]="0 1" [apply]=job.json)

# Every option of the help texts is completed for some command.
meterctl_words=$(for c in "" $commands; do
    # shellcheck disable=SC2086 # no command at first
    complete_line "$completions/meterctl" _meterctl meterctl $c --
done)
for option in $("$meterctl" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qw -- "$option" <<<"$meterctl_words" || fail "meterctl's $option is not completed"
done

# Each command is offered every option its own help names, and only options it takes.
cd "$prefix"
for c in $commands; do
    # shellcheck disable=SC2086 # the arguments are words
    offered=$(complete_line "$completions/meterctl" _meterctl meterctl $c ${arguments[$c]:-} --)
    for option in $("$meterctl" help "$c" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qxF -- "$option" < <(tr ' ' '\n' <<<"$offered") ||
            fail "meterctl $c does not complete $option, which its help names"
    done
    for option in $offered; do
        # shellcheck disable=SC2086
        said=$("$meterctl" $c ${arguments[$c]:-} --port /nonexistent/tty "$option" 2>&1 >/dev/null) || true
        if [[ $said == *"needs a value"* ]]; then
            # shellcheck disable=SC2086
            said=$("$meterctl" $c ${arguments[$c]:-} --port /nonexistent/tty "$option" x 2>&1 >/dev/null) || true
        fi
        [[ $said == *"not an option"* || $said == *"unknown option"* ]] &&
            fail "meterctl $c completes $option but says: $said"
    done
done
cd - >/dev/null
metersim_words=$(complete_line "$completions/meterctl" _metersim metersim --)
for option in $("$metersim" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qw -- "$option" <<<"$metersim_words" || fail "metersim's $option is not completed"
done

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "manual pages and completion installed and working"
