#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the command examples of README.md and of every docs/*.md.

    RunExamples.py SOURCE_DIR BUILD_DIR [FILE.md...]
    RunExamples.py --builds SOURCE_DIR [FILE.md...]

Fenced blocks, by their info string:
  console        "$ command" lines (a line ending in "\\" goes on), each
                 followed by its expected output, stdout and stderr as a
                 terminal shows them; a last line "..." stands for the rest.
  console run    commands whose output varies: run, and each must exit 0.
  console build  commands that build the project or set a machine up (the
                 quick start, presets, packages): each must name a script
                 of the tree, a preset that CMakePresets.json has, or a
                 program on PATH. With --builds (a stage of CI, after the
                 others) they are the ones run, in the source tree (in the
                 scratch folder when the block says cwd=home), and each
                 must exit 0. A block that also says "manual" is one that
                 cannot run here (its text says why): only its names are
                 checked, and --builds lists it as not run.
  LANG file=NAME the block's text is written to NAME before the blocks
                 after it run (a document, a program's source).
A block of sh, bash or shell, or any block with "$ " lines that is not a
console block, is an error: every command example is run.

Each Markdown file runs in a scratch folder of its own, with data/ of the
source tree, build/dev and build/release standing for the build tree, the
build's bin/ first on PATH (cc and c++ with $CHANNELTYPE_CLIENT_FLAGS, the
flags of a sanitizer build), HOME the scratch folder, and no locale variable
set (the C locale).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FENCE = re.compile(r"^```(.*)$")


def blocks(text):
    """(line number, info string, lines) of each fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start, info, body = i + 1, m.group(1).strip(), []
        i += 1
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        yield start, info, body
        i += 1


def commands(body):
    """(command, expected output lines) of a console block."""
    result = []
    i = 0
    while i < len(body):
        line = body[i]
        if not line.startswith("$ "):
            raise ValueError(f"output before any command: {line!r}")
        command = line[2:]
        while command.endswith("\\") and i + 1 < len(body):
            i += 1
            command = command + "\n" + body[i]
        expected = []
        i += 1
        while i < len(body) and not body[i].startswith("$ "):
            expected.append(body[i])
            i += 1
        result.append((command, expected))
    return result


def matches(expected, got):
    if expected and expected[-1] == "...":
        head = expected[:-1]
        return got[: len(head)] == head
    return got == expected


# Markers of the line that says why a build or test failed: a compiler's or
# CMake's error, a test's failed check.
FAILURE_MARKERS = re.compile(r"error:|CMake Error|: Failure|\*\*\*(Failed|Exception|Timeout)")


def excerpt(lines, before=2, after=30, tail=40):
    """The part of a failed command's output that says why: the lines
    around the first failure marker, then its last lines (a summary)."""
    first = next((i for i, line in enumerate(lines) if FAILURE_MARKERS.search(line)), None)
    if first is None or first >= len(lines) - tail:
        return lines[-tail:]
    start = max(0, first - before)
    end = min(first + after, len(lines) - tail)
    return lines[start:end] + ["..."] + lines[-tail:]


def presets(source):
    with open(os.path.join(source, "CMakePresets.json")) as f:
        data = json.load(f)
    return {p["name"] for kind in ("configurePresets", "buildPresets", "testPresets") for p in data.get(kind, [])}


def check_build_command(command, source, known_presets):
    """Why a build command names nothing that exists, or None."""
    words = command.split()
    program = words[0]
    if program in ("bash", "sh") and len(words) > 1:
        program = words[1]
    if "/" in program:
        path = os.path.join(source, program)
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            return f"{program} is not an executable file of the source tree"
    elif shutil.which(program) is None:
        return f"{program} is not on PATH"
    for i, word in enumerate(words[:-1]):
        if word == "--preset" and words[i + 1] not in known_presets:
            return f"preset {words[i + 1]} is not in CMakePresets.json"
    return None


def scratch_folder(source, build):
    folder = Path(tempfile.mkdtemp(prefix="chtypes-docs-"))
    # A sanitizer build's libraries load only into a program built with the
    # same flags: cc and c++ of the examples get this build's flags.
    flags = os.environ.get("CHANNELTYPE_CLIENT_FLAGS", "").strip()
    if flags:
        (folder / ".compilers").mkdir()
        for name in ("cc", "c++"):
            wrapper = folder / ".compilers" / name
            real = shutil.which(name)
            wrapper.write_text(f'#!/bin/sh\nexec {real} "$@" {flags}\n')
            wrapper.chmod(0o755)
    (folder / "data").symlink_to(os.path.join(source, "data"))
    (folder / "build").mkdir()
    for name in ("dev", "release"):
        (folder / "build" / name).symlink_to(build)
    return folder


def run_file(path, source, build, known_presets, builds=False):
    failures = []
    text = Path(path).read_text(encoding="utf-8")
    folder = scratch_folder(source, build)
    # No locale setting: an example that needs one sets it itself.
    env = {
        k: v
        for k, v in os.environ.items()
        if k not in ("CHANNELTYPE_DATA_FILE", "NO_COLOR", "LANG", "LANGUAGE") and not k.startswith("LC_")
    }
    env.update(
        {
            "PATH": os.pathsep.join(
                [str(folder / ".compilers"), os.path.join(build, "bin"), os.environ.get("PATH", "")]
            ),
            "HOME": str(folder),
            "CHANNELTYPE_SOURCE": source,
        }
    )
    ran = checked = 0
    try:
        for line, info, body in blocks(text):
            where = f"{path}:{line}"
            words = info.split()
            language = words[0] if words else ""
            options = dict(w.split("=", 1) for w in words[1:] if "=" in w)
            flags = [w for w in words[1:] if "=" not in w]
            if "file" in options:
                target = folder / options["file"]
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text("\n".join(body) + "\n", encoding="utf-8")
                continue
            if language in ("sh", "bash", "shell"):
                failures.append(f"{where}: a {language} block; write command examples as console blocks")
                continue
            if language != "console":
                if any(b.startswith("$ ") for b in body):
                    failures.append(f"{where}: commands in a {language or 'plain'} block; make it a console block")
                continue
            try:
                steps = commands(body)
            except ValueError as e:
                failures.append(f"{where}: {e}")
                continue
            if builds and "build" not in flags:
                continue
            for command, expected in steps:
                if "build" in flags:
                    why = check_build_command(command, source, known_presets)
                    if why:
                        failures.append(f"{where}: {command}: {why}")
                    if not builds:
                        checked += 1
                        continue
                    if "manual" in flags:
                        print(f"not run: {where}: $ {command} (manual: the text says why)")
                        continue
                    print(f"+ {command}", flush=True)
                    done = subprocess.run(
                        ["bash", "-c", "set -eo pipefail\n" + command],
                        cwd=folder if options.get("cwd") == "home" else source,
                        env=env,
                        stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT,
                        timeout=3600,
                    )
                    ran += 1
                    if done.returncode != 0:
                        got = done.stdout.decode("utf-8", "replace").split("\n")
                        failures.append(f"{where}: $ {command}\nexited {done.returncode}:\n" + "\n".join(excerpt(got)))
                    continue
                ran += 1
                done = subprocess.run(
                    ["bash", "-c", "set -o pipefail\n" + command],
                    cwd=folder,
                    env=env,
                    stdout=subprocess.PIPE,
                    stderr=subprocess.STDOUT,
                    timeout=300,
                )
                got = done.stdout.decode("utf-8", "replace").split("\n")
                if got and got[-1] == "":
                    got.pop()
                if "run" in flags:
                    if done.returncode != 0:
                        failures.append(
                            f"{where}: $ {command}\nexited {done.returncode}:\n" + "\n".join(got[-20:])
                        )
                elif not matches(expected, got):
                    failures.append(
                        f"{where}: $ {command}\n--- expected\n" + "\n".join(expected) + "\n--- got\n" + "\n".join(got)
                    )
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return ran, checked, failures


def main():
    args = sys.argv[1:]
    builds = bool(args) and args[0] == "--builds"
    if builds:
        args = args[1:]
        if not args:
            print(__doc__, file=sys.stderr)
            return 2
        # The build examples build into the source tree's own build/.
        args = [args[0], os.path.join(args[0], "build", "dev")] + args[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, build = os.path.abspath(args[0]), os.path.abspath(args[1])
    files = args[2:] or [os.path.join(source, "README.md")] + sorted(
        str(p) for p in Path(source, "docs").glob("*.md")
    )
    known_presets = presets(source)
    total, names, failures = 0, 0, []
    for path in files:
        ran, checked, failed = run_file(path, source, build, known_presets, builds)
        total += ran
        names += checked
        failures += failed
    for failure in failures:
        print("FAIL: " + failure)
    checked_text = f", {names} build commands checked by name (run by --builds)" if names else ""
    print(f"{total} commands run in {len(files)} files{checked_text}, {len(failures)} failures")
    return 1 if failures or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
