#!/usr/bin/env python3
"""The floors of src/: a folder includes only the folders below it.

    check_includes.py SRC_DIR      exit 1 and name every include that runs the wrong way
    check_includes.py --self-test  plant wrong includes in a copy and show that they are caught
"""
import pathlib
import re
import shutil
import sys
import tempfile

LOW = ["base", "platform", "frame", "storefiles", "calendar"]
# The jobs and the register simulator stand on every shared floor and never on each other.
JOBS = ["poller", "convert", "internal", "finpost", "close", "door", "regsim"]
SHARED = set(LOW) | {"wire", "formula"}
ALLOWED = {
    "base": set(),
    "platform": {"base"},
    "frame": {"base", "platform"},
    "storefiles": {"base", "platform", "frame"},
    "calendar": {"base", "platform", "frame", "storefiles"},
    "wire": {"base"},      # the register-line codec shared by poller and simulator
    "formula": {"base"},   # the internal totals' formula engine: no jobs, no screens
    **{job: SHARED for job in JOBS},
    # The manager's day report: the store's day read from its files, kept, and
    # laid out as pages. Shared floors only.
    "report": SHARED,
    # The night supervisor runs the jobs as programs: every shared floor and
    # the report, no job.
    "night": SHARED | {"report"},
    # The job queue's programs (menu, queue, the night's return leg).
    "queue": SHARED | {"report", "night"},
    "tools": None,         # above everything
    "bin": None,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/')


def wrong_includes(src: pathlib.Path):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ALLOWED:
            found.append(f"{path.relative_to(src)}: folder '{folder}' has no floor (add it to ALLOWED)")
            continue
        allowed = ALLOWED[folder]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or allowed is None:
                continue
            target = m.group(1)
            if target != folder and target not in allowed:
                found.append(f"{path.relative_to(src)}:{number}: {folder} includes {target}/ ({line.strip()})")
    return found


def self_test(src: pathlib.Path) -> int:
    plants = [("platform", '#include "frame/job.h"'),
              ("platform/serial", '#include "frame/block.h"'),
              ("storefiles", '#include "calendar/daynum.h"'),
              ("convert", '#include "finpost/posting_job.h"'),
              ("report", '#include "night/night_config.h"'),
              ("night", '#include "poller/poller_job.h"'),
              ("queue", '#include "tools/kvdump.h"')]
    with tempfile.TemporaryDirectory() as tmp:
        copy = pathlib.Path(tmp) / "src"
        shutil.copytree(src, copy)
        if wrong_includes(copy):
            print("self-test: the tree is not clean before planting")
            return 1
        for folder, include in plants:
            victim = sorted((copy / folder).glob("*.cpp"))[0]
            original = victim.read_text()
            victim.write_text(include + "\n" + original)
            caught = wrong_includes(copy)
            victim.write_text(original)
            if len(caught) != 1:
                print(f"self-test: planting {include} in {folder}/ gave {caught}")
                return 1
            print(f"caught: {caught[0]}")
    return 0


def main() -> int:
    here = pathlib.Path(__file__).resolve().parents[2] / "src"
    if sys.argv[1:2] == ["--self-test"]:
        return self_test(pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here)
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here
    found = wrong_includes(src)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
