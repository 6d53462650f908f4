"""Runs every humidgas command the README and docs/ show, with the built calculator.

    check_examples.py CALCULATOR FILE.md...

A fenced block that holds "$ command" lines is a transcript: each command
that runs humidgas is run with sh, and every line shown under it must be a
line of its standard output, in the order shown (an excerpt: "..." marks
lines left out). In a
block marked sh, each line that starts with "humidgas" is a command to run as
it stands, one after another in one scratch directory, and must end with
status 0. `humidgas serve` runs until stopped and is skipped, as is a
command that needs a part the build leaves out.

Every link to a file of the tree must name one that exists, and a link to a
heading of a Markdown file one it has.
"""

import os
import re
import subprocess
import sys
import tempfile

RUNS_HUMIDGAS = re.compile(r"(^|[|;&(]\s*)humidgas\b")
FENCE = re.compile(r"^(```+)\s*(\S*)")


def blocks(path):
    """(info, first line number, lines) of each fenced block of a Markdown file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        fence, info, start = m.group(1), m.group(2), i + 1
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith(fence):
            body.append(lines[i])
            i += 1
        yield info, start + 1, body
        i += 1


def transcript(body, first):
    """(line number, command, shown output lines) of each "$ " line."""
    runs = []
    for n, line in enumerate(body):
        if line.startswith("$ "):
            runs.append((first + n, line[2:], []))
        elif runs:
            runs[-1][2].append(line)
    return runs


def shell_lines(body, first):
    """(line number, command) of each line of an sh block that runs humidgas."""
    commands = []
    n = 0
    while n < len(body):
        start, line = n, body[n]
        while line.endswith("\\") and n + 1 < len(body):
            n += 1
            line = line[:-1] + body[n]
        if line.startswith("humidgas "):
            commands.append((first + start, line))
        n += 1
    return commands


def trimmed(lines):
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    return lines


def matches(shown, got):
    """Whether every line of `shown` is printed, in its order: the docs show
    excerpts, and "..." marks where lines were left out."""
    printed = iter(got)
    return all(any(line == out for out in printed) for line in shown
               if line.strip() and line != "...")


LINK = re.compile(r"\]\(([^)\s]+)\)|src=\"([^\"]+)\"")


def anchor(heading):
    """The anchor a heading gets: lower case, spaces to hyphens, no punctuation."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    return {anchor(m.group(1)) for m in re.finditer(r"^#+\s+(.*)$", text, flags=re.M)}


def broken_links(path):
    """(line number, link) of each link of `path` to a file or heading that is not there."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    broken, fenced = [], False
    for n, line in enumerate(lines, 1):
        if line.startswith("```"):
            fenced = not fenced
        if fenced:
            continue
        for m in LINK.finditer(line):
            target = m.group(1) or m.group(2)
            if re.match(r"[a-z]+:", target):
                continue  # another site
            file, _, heading = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            if not os.path.exists(where):
                broken.append((n, target))
            elif heading and where.endswith(".md") and heading not in anchors(where):
                broken.append((n, target))
    return broken


def run(command, directory, env):
    return subprocess.run(["sh", "-c", command], cwd=directory, env=env, capture_output=True,
                          text=True, timeout=120)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: check_examples.py CALCULATOR FILE.md...")
    calculator = os.path.abspath(sys.argv[1])
    env = dict(os.environ)
    env["PATH"] = os.path.dirname(calculator) + os.pathsep + env.get("PATH", "")
    failures, checked = [], 0
    for path in sys.argv[2:]:
        name = os.path.basename(path)
        for line, target in broken_links(path):
            failures.append(f"{name}:{line}: the link {target} leads nowhere")
        for info, first, body in blocks(path):
            with tempfile.TemporaryDirectory(prefix="humidgas_docs_") as scratch:
                if any(line.startswith("$ ") for line in body):
                    for line, command, shown in transcript(body, first):
                        if not RUNS_HUMIDGAS.search(command) or "humidgas serve" in command:
                            continue
                        checked += 1
                        done = run(command, scratch, env)
                        got = trimmed(done.stdout.split("\n"))
                        if done.returncode != 0 or not matches(trimmed(shown), got):
                            failures.append(f"{name}:{line}: $ {command}\n  status {done.returncode}"
                                            f"\n  shown:\n    " + "\n    ".join(trimmed(shown)) +
                                            "\n  printed:\n    " + "\n    ".join(got) +
                                            ("\n  stderr: " + done.stderr if done.stderr else ""))
                elif info in ("sh", "shell", "bash"):
                    for line, command in shell_lines(body, first):
                        if command.startswith("humidgas serve"):
                            continue
                        checked += 1
                        done = run(command, scratch, env)
                        if "was not built" in done.stderr:
                            continue  # a part this build leaves out (PNG, the server)
                        if done.returncode != 0:
                            failures.append(f"{name}:{line}: {command}\n  status {done.returncode}: "
                                            f"{done.stderr}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{checked} commands from the docs run; {len(failures)} commands or links differ from the docs")
    if checked == 0:
        sys.exit("no command found in the docs")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
