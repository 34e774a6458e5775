#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds the manuals in docs/ to the programs.

- every command and option meterctl's help names is in docs/meterctl.md, and every exit status
  of its help in the manual's exit status table;
- docs/meterctl-reference.md is what meterctl's help prints now (--write-reference makes it);
- (the window's menus are held to its manuals by app_manual_menus_test, on the live menus);
- every image and every local link (with its #anchor) of README.md and docs/*.md exists;
- the command blocks (sh, bash) parse with bash -n, and each meterctl command line in them or
  in a transcript ("$ meterctl ...") names a command and options meterctl's parser takes, and
  each metersim and metermonitor line is one their parsers take.
Prints every fault with the file and what to add, and exits 1 when there is one."""

import argparse
import pathlib
import re
import shlex
import subprocess
import sys

faults = []


def fault(where, what):
    faults.append(f"{where}: {what}")


def run(args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=60,
                          env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    return done.returncode, done.stdout + done.stderr


def meterctl_commands(meterctl):
    status, text = run([meterctl, "--help"])
    if status != 0:
        sys.exit(f"meterctl --help failed ({status}):\n{text}")
    section = text.split("\nCommands:\n", 1)[1].split("\nOptions:\n", 1)[0]
    commands = []
    for line in section.splitlines():
        m = re.match(r"^  ([a-z][a-z-]*)\b", line)
        if m and m.group(1) not in commands:
            commands.append(m.group(1))
    return text, commands


def reference(meterctl, commands):
    parts = ["# meterctl: the reference\n",
             "meterctl's own help, as `meterctl help` and `meterctl help COMMAND` print it. It is",
             "made from the tables meterctl's parser reads (`cli/options/OptionTable.cpp`,",
             "`cli/options/CommandTable.cpp`); do not edit it by hand: after changing them, run",
             "`cmake --build build --target meterctl_reference`. The manual by task is",
             "[meterctl.md](meterctl.md).\n"]
    for args in [["help"]] + [["help", c] for c in commands]:
        status, text = run([meterctl] + args)
        if status != 0:
            sys.exit(f"meterctl {' '.join(args)} failed ({status}):\n{text}")
        parts.append(f"## meterctl {' '.join(args)}\n\n```text\n{text.rstrip()}\n```\n")
    return "\n".join(parts)


def check_meterctl(source, meterctl):
    manual_path = source / "docs/meterctl.md"
    manual = manual_path.read_text(encoding="utf-8")
    where = "docs/meterctl.md"
    help_text, commands = meterctl_commands(meterctl)
    for command in commands + ["help"]:
        if not re.search(r"`(meterctl )?" + re.escape(command) + r"\b", manual):
            fault(where, f"the command `{command}` of `meterctl help` is not in the manual "
                         f"(add a section or a row that names `{command}`)")
    for command in [None] + commands:
        args = [meterctl, "help", command] if command else [meterctl, "--help"]
        _, text = run(args)
        shown = f"meterctl help {command}" if command else "meterctl --help"
        for option in sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*)", text))):
            if not re.search(re.escape(option) + r"(?![a-z0-9-])", manual):
                fault(where, f"the option {option} (in `{shown}`) is not in the manual "
                             f"(say what {option} does where its task is told)")
    exit_help = help_text.split("Exit status:", 1)[1]
    table = manual.split("### Exit status", 1)
    if len(table) < 2:
        fault(where, "no '### Exit status' table")
    else:
        rows = re.findall(r"^\| ([0-9, ]+) \|", table[1], re.M)
        listed = {n.strip() for row in rows for n in row.split(",")}
        for status in re.findall(r"(?:^|[;:]|\bor)\s+(\d+)\b", exit_help):
            if status not in listed:
                fault(where, f"exit status {status} (in `meterctl --help`) has no row in the "
                             f"'### Exit status' table")
    ref_path = source / "docs/meterctl-reference.md"
    want = reference(meterctl, commands)
    have = ref_path.read_text(encoding="utf-8") if ref_path.exists() else ""
    if have != want:
        def sections(text):
            return dict(re.findall(r"^## (meterctl help[^\n]*)\n(.*?)(?=^## |\Z)", text, re.M | re.S))
        old, new = sections(have), sections(want)
        stale = [name for name in new if old.get(name) != new[name]]
        stale += [f"{name} (gone)" for name in old if name not in new]
        fault("docs/meterctl-reference.md",
              "is not what meterctl's help prints now (" + ("; ".join(stale) or "its head") +
              "): run `cmake --build build --target meterctl_reference`")
    return commands


def slug(heading):
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    result = set()
    in_code = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.lstrip().startswith("```"):
            in_code = not in_code
        if in_code:
            continue
        m = re.match(r"^#+ (.*)", line)
        if m:
            base = slug(m.group(1))
            n = seen.get(base, 0)
            seen[base] = n + 1
            result.add(base if n == 0 else f"{base}-{n}")
    return result


def check_links(source, pages):
    for page in pages:
        where = str(page.relative_to(source))
        text = page.read_text(encoding="utf-8")
        text = re.sub(r"```.*?```", "", text, flags=re.S)
        for image, target in re.findall(r"(!?)\[[^\]]*\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            resolved = (page.parent / file_part).resolve() if file_part else page
            if not resolved.exists():
                kind = "image" if image else "link"
                fault(where, f"the {kind} {target} names a file that does not exist")
                continue
            if anchor and resolved.suffix == ".md" and anchor not in anchors(resolved):
                fault(where, f"the link {target}: {resolved.name} has no heading #{anchor}")


def command_lines(block):
    """The lines of a block joined at their trailing backslashes."""
    joined = re.sub(r"\\\n", " ", block)
    return joined.splitlines()


def shell_words(where, line):
    """The words of a command line up to what the shell does around it (a pipe, redirections),
    which is not the program's."""
    line = re.split(r"\s\|\s", line)[0]
    line = re.sub(r"\s\d*>>?&?\s*\S+", "", line)
    lexer = shlex.shlex(line, posix=True, punctuation_chars="|&;<>")
    lexer.whitespace_split = True
    lexer.commenters = "#"
    try:
        words = list(lexer)
    except ValueError as error:
        fault(where, f"cannot read `{line}`: {error}")
        return None
    args = []
    for word in words[1:]:
        if set(word) <= set("|&;<>"):
            break
        args.append(word)
    return args


def check_program_line(program, commands, where, line):
    """A command line of meterctl (commands: its commands), metersim or metermonitor (None):
    the program's own parser takes it when --help is added, before it does anything."""
    args = shell_words(where, line)
    if args is None:
        return
    if commands is not None and (not args or args[0] not in commands + ["help"]
                                 and not args[0].startswith("--")):
        fault(where, f"`{line}`: `{args[0] if args else ''}` is not a meterctl command")
        return
    status, said = run([program] + args + ["--help"])
    if status != 0:
        first = said.strip().splitlines()[0] if said.strip() else f"status {status}"
        fault(where, f"`{line}`: {pathlib.Path(program).name} does not take it: {first}")


def check_blocks(source, pages, programs, commands):
    for page in pages:
        where = str(page.relative_to(source))
        text = page.read_text(encoding="utf-8")
        for lang, block in re.findall(r"^[ ]*```(\w*)\n(.*?)^[ ]*```", text, re.M | re.S):
            block = re.sub(r"^[ ]{2,4}", "", block, flags=re.M) if block.startswith("  ") else block
            if lang in ("sh", "bash"):
                done = subprocess.run(["bash", "-n"], input=block, capture_output=True, text=True)
                if done.returncode != 0:
                    fault(where, f"a {lang} block does not parse (bash -n): "
                                 f"{done.stderr.strip()}\n{block}")
                lines = [l.strip() for l in command_lines(block)]
            else:
                lines = [l.strip()[2:] for l in command_lines(block) if l.startswith("$ ")]
            for line in lines:
                line = re.sub(r"^sudo ", "", line)
                m = re.match(r"^(?:build/(?:cli|sim|app)/)?(meterctl|metersim|metermonitor)\s", line)
                if m:
                    name = m.group(1)
                    check_program_line(programs[name], commands if name == "meterctl" else None,
                                       where, line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--meterctl", required=True)
    parser.add_argument("--metersim")
    parser.add_argument("--metermonitor")
    parser.add_argument("--write-reference", action="store_true")
    options = parser.parse_args()
    source = options.source.resolve()
    if options.write_reference:
        _, commands = meterctl_commands(options.meterctl)
        (source / "docs/meterctl-reference.md").write_text(
            reference(options.meterctl, commands), encoding="utf-8")
        return 0
    if not options.metersim or not options.metermonitor:
        parser.error("--metersim and --metermonitor are needed to check the command lines")
    commands = check_meterctl(source, options.meterctl)
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    check_links(source, pages)
    programs = {"meterctl": options.meterctl, "metersim": options.metersim,
                "metermonitor": options.metermonitor}
    check_blocks(source, pages, programs, commands)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) between the manuals and the programs")
        return 1
    print(f"manuals agree with meterctl ({len(commands)} commands) and with their files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
