#!/usr/bin/env python3
"""What a user gets from a build, checked as the user meets it: the install
and each package, made afresh with cmake and cpack in a work folder of the
check's own, then read back, unpacked and run. ctest runs one check a test
(cmake/release.cmake declares them):

  check_release.py tgz|deb|zip|msi --build DIR --work DIR [options] [-- EMULATOR...]

A check that finds a fault stops at it, says what is wrong and exits with
status 1. Every outside program runs as a bounded step (scripts/steps.py),
its output kept in the work folder's steps/ and its end shown when it
fails; a step that stalls is stopped, with everything it started, and
named. A Windows program runs through scripts/wine, started again when it
met Wine's own fault (tests/harness.hpp).
"""

import argparse
import calendar
import gzip
import os
import re
import shutil
import signal
import sys
import tarfile
import time
import uuid
import zipfile
from pathlib import Path

# No bytecode cache written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "scripts"))
from steps import (STALLED, WINE, StepFailed, Steps, import_debian, is_wine,  # noqa: E402
                   make_wine_prefix, stop_wine_prefix, wine_environment)

ANSWER = "Twoja liczba: 17 jest liczbą pierwszą.\n"


class Fault(Exception):
    """What a check found wrong; its message is the check's verdict."""


def need(program, package):
    """The path of program, or a fault naming the Debian package that has it."""
    path = shutil.which(program)
    if not path:
        raise Fault(f"{program} is missing, so the packages cannot be checked "
                    f"(Debian: apt-get install {package})")
    return path


def listing(lines):
    """lines, one an indented line, for a message."""
    lines = list(lines)
    return "\n  " + "\n  ".join(lines) if lines else "\n  (nothing)"


def steps_of(work, env=None):
    """The outside programs of one check, each with its log in work/steps."""
    return Steps(work / "steps", env)


def run(steps, seconds, what, argv, **options):
    """A step of the check; a fault when it fails. Its status and output."""
    return steps.run(seconds, what, argv, check=True, **options)


def answers(steps, folder, command):
    """A fault unless command, started in folder with 17 as its input,
    answers that 17 is prime."""
    question = steps.logs / "17.txt"
    question.write_text("17\n")
    with question.open() as stdin:
        status, output = steps.run(30, "the program, asked whether 17 is prime", command,
                                   cwd=folder, stdin=stdin, wine="any" if is_wine(command) else "")
    if status != 0 or ANSWER not in output:
        ended = ("stalled" if status == STALLED else f"killed by signal {-status}"
                 if status < 0 else f"exit status {status}")
        raise Fault(f"{' '.join(map(str, command))} did not answer that 17 is prime "
                    f"({ended}):\n{output}")


def utc(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(seconds))


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def files_under(folder):
    """The files under folder, relative to it, sorted."""
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                  if p.is_file() or p.is_symlink())


def entries_under(folder):
    """The paths under folder, relative to it, in byte order; a directory
    ends with a slash and is listed, not entered, when it is a link."""
    entries = []
    for top, folders, files in os.walk(folder):
        relative = Path(top).relative_to(folder)
        entries += [f"{(relative / name).as_posix()}/" for name in folders]
        entries += [(relative / name).as_posix() for name in files]
    return sorted(entries)


def expect_same(what, found, expected):
    """A fault unless found and expected name the same things."""
    extra, missing = sorted(set(found) - set(expected)), sorted(set(expected) - set(found))
    faults = ([f"holds what it should not:{listing(extra)}"] if extra else []) + (
        [f"lacks:{listing(missing)}"] if missing else [])
    if faults:
        raise Fault(f"{what} " + "\nand ".join(faults))


def expect_files(folder, expected):
    expect_same(f"{folder}", files_under(folder), expected)


def make_package(steps, args, generator, extension):
    """Makes the packages of generator in WORK/package; returns the path of
    the one of the given extension."""
    folder = args.work / "package"
    run(steps, 300, f"cpack -G {generator}", [args.cpack, "-G", generator, "-B", folder],
        cwd=args.build)
    package = folder / f"{args.package}.{extension}"
    if extension and not package.exists():
        raise Fault(f"cpack -G {generator} made no {package} (when the configure step said it "
                    "lacked a tool, install it and configure again)")
    return package


def expect_entries(what, names, expected):
    """A fault unless an archive's entries, named in its order, are the
    expected ones in byte order: each folder, with a slash, before what it
    holds."""
    expect_same(what, names, expected)
    if names != sorted(names):
        raise Fault(f"{what} lists its entries out of name order:{listing(names)}")


def entry_name(member):
    """A tar member's name as the archive lists it: a folder's with a slash."""
    return member.name.removeprefix("./") + ("/" if member.isdir() else "")


def expect_members(what, members, expected):
    """A fault unless the tar's members are the expected ones (name: mode),
    in name order, each a plain file or folder owned by root with its mode."""
    expect_entries(what, [entry_name(m) for m in members], expected)
    for m in members:
        if not (m.isdir() or m.isfile()) or (m.uid, m.gid) != (0, 0):
            raise Fault(f"{what} holds {m.name}, which is not a plain file or folder owned by "
                        f"0/0: its owner is {m.uid}/{m.gid}")
        if m.mode != expected[entry_name(m)]:
            raise Fault(f"{what} holds {m.name} with the mode {m.mode:o}, not "
                        f"{expected[entry_name(m)]:o}")


def with_folders(files, top=""):
    """files (path: mode) and every folder above them (755), under top."""
    entries = {top: 0o755} if top else {}
    for path, mode in files.items():
        parts = path.split("/")
        for i in range(1, len(parts)):
            entries[top + "/".join(parts[:i]) + "/"] = 0o755
        entries[top + path] = mode
    return entries


def check_tgz(args):
    """cmake --install gives exactly the program, its manual page and its
    licence, and the program answers from there; the tar.gz holds the same
    files in one folder named for the package, every entry in name order,
    owned by 0/0, dated SOURCE_DATE_EPOCH, with the mode the install rules
    give (folders and the program 755, texts 644); the program answers from
    the unpacked archive too (a cross build's under its emulator)."""
    work = fresh(args.work)
    steps = steps_of(work)
    files = {f"{args.bindir}/pierwsza": 0o755, f"{args.mandir}/man1/pierwsza.1": 0o644,
             f"{args.docdir}/LICENSE": 0o644}
    install = work / "install"
    run(steps, 120, "cmake --install", [args.cmake, "--install", args.build, "--prefix", install])
    expect_files(install, files)
    answers(steps, work, [*args.emulator, install / args.bindir / "pierwsza"])

    archive = make_package(steps, args, "External", "tar.gz")
    with tarfile.open(archive) as tar:
        members = tar.getmembers()
        expect_members("The tar.gz", members, with_folders(files, f"{args.package}/"))
        for m in members:
            if m.mtime != args.epoch:
                raise Fault(f"The tar.gz holds {m.name} dated {utc(m.mtime)}, not "
                            f"{utc(args.epoch)} (SOURCE_DATE_EPOCH)")
        tar.extractall(work / "unpacked", filter="data")
    unpacked = work / "unpacked" / args.package
    answers(steps, work, [*args.emulator, unpacked / args.bindir / "pierwsza"])


def control_fields(text):
    """The fields of a Debian control paragraph; a continued value keeps its
    lines."""
    fields, name = {}, None
    for line in text.splitlines():
        if line[:1] in (" ", "\t") and name:
            fields[name] += "\n" + line
        elif ":" in line:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def check_deb(args):
    """The Debian package pierwsza_VERSION_ARCH.deb: its fields (name,
    version, architecture, section, priority, Depends: libc6, a maintainer
    with an address, the description under its synopsis); unpacked into a
    scratch root (nothing is installed on the machine) the program answers
    and `man -w` finds its page; it holds exactly the program, the manual
    page, copyright and changelog under /usr, in name order, owned by root,
    with Debian's modes; the manual page and changelog are compressed as
    gzip -9n does (no name, no time), the page as built; copyright is in
    Debian's machine-readable format, with the whole licence. lintian's
    verdict is a test of its own, release.deb.lintian."""
    dpkg, dpkg_deb, man = need("dpkg", "dpkg"), need("dpkg-deb", "dpkg"), need("man", "man-db")
    work = fresh(args.work)
    steps = steps_of(work)
    make_package(steps, args, "DEB", "")
    arch = run(steps, 60, "dpkg --print-architecture", [dpkg, "--print-architecture"])[1].strip()
    deb = work / "package" / f"pierwsza_{args.version}_{arch}.deb"
    if not deb.exists():
        made = ", ".join(p.name for p in (work / "package").glob("*.deb")) or "no package"
        raise Fault(f"cpack -G DEB made {made} instead of {deb.name}")

    # The fields a package manager shows and uses.
    fields = control_fields(run(steps, 60, "dpkg-deb --field", [dpkg_deb, "--field", deb])[1])
    for name, pattern in [
            ("Package", "pierwsza"), ("Version", re.escape(args.version)),
            ("Architecture", re.escape(arch)), ("Section", "math"), ("Priority", "optional"),
            ("Depends", r"libc6 \(>= [0-9.]+\)"), ("Maintainer", r".+ <.+@.+>"),
            ("Description", "Tells whether a natural number is prime, in Polish\n .+")]:
        if name not in fields:
            raise Fault(f"The Debian package has no {name} field")
        if not re.fullmatch(pattern, fields[name], re.DOTALL):
            raise Fault(f"The Debian package's {name} is {fields[name]!r}, which does not match "
                        f"{pattern}")

    # Unpacked into a scratch root: the program answers and man finds its page.
    root = work / "root"
    run(steps, 60, "dpkg-deb --extract", [dpkg_deb, "--extract", deb, root])
    answers(steps, work, [root / "usr/bin/pierwsza"])
    page = root / "usr/share/man/man1/pierwsza.1.gz"
    found = steps.run(60, "man -w pierwsza", [man, "-w", "pierwsza"], env={
        **os.environ, "MANPATH": str(root / "usr/share/man"), "LANG": "C.UTF-8"})[1].strip()
    if found != str(page):
        raise Fault(f"man -w pierwsza, with MANPATH={root}/usr/share/man, finds {found!r}, "
                    f"not {page}")

    # Exactly these entries, in this order, owned by root, with Debian's
    # modes; the files' tar, as dpkg-deb gives it, is the step's output.
    run(steps, 60, "dpkg-deb --fsys-tarfile", [dpkg_deb, "--fsys-tarfile", deb])
    with tarfile.open(steps.last_log) as tar:
        members = tar.getmembers()
    expect_members("The Debian package", members, with_folders({
        "usr/bin/pierwsza": 0o755, "usr/share/doc/pierwsza/changelog.gz": 0o644,
        "usr/share/doc/pierwsza/copyright": 0o644, "usr/share/man/man1/pierwsza.1.gz": 0o644}))
    for m in members:
        if (m.uname, m.gname) != ("root", "root"):
            raise Fault(f"The Debian package holds {m.name} owned by {m.uname}/{m.gname}, "
                        "not root/root")

    # Compressed as Debian does (gzip -9n): no name or time in the header
    # (flags 0, time 0, extra flags 2 for -9); whole, and the page as built.
    for path in [page, root / "usr/share/doc/pierwsza/changelog.gz"]:
        data = path.read_bytes()
        if data[:10] != bytes.fromhex("1f8b0800000000000203"):
            raise Fault(f"{path.name} has the gzip header {data[:10].hex()}, not that of "
                        "gzip -9n (1f8b0800000000000203)")
        try:
            text = gzip.decompress(data)
        except (OSError, EOFError) as error:
            raise Fault(f"{path.name} does not decompress: {error}") from None
        if path == page and text != args.page.read_bytes():
            raise Fault(f"The manual page in the Debian package is not the one built, {args.page}")

    # copyright in the machine-readable format, with the whole licence (its
    # lines after the title and copyright notice, one space in).
    copyright = (root / "usr/share/doc/pierwsza/copyright").read_text()
    if not re.match(r"Format: https://www\.debian\.org/doc/packaging-manuals/copyright-format/"
                    r"1\.0/\n(.*\n)?Files: \*\nCopyright: [^\n]+\nLicense: Expat\n", copyright,
                    re.DOTALL):
        raise Fault(f"copyright is not in Debian's machine-readable format:\n{copyright}")
    licence = [line for line in args.license.read_text().splitlines() if line.strip()][2:]
    for line in licence:
        if f"\n {line}\n" not in copyright:
            raise Fault(f"copyright lacks the licence's line {line!r}")


def check_zip(args):
    """The zip holds one folder named for the package with the program and
    two texts with CR LF line ends, every entry in name order and dated
    SOURCE_DATE_EPOCH (as a zip keeps time: UTC, even seconds); the program
    carries its version resource (read back with windres) and answers under
    Wine."""
    work = fresh(args.work)
    steps = steps_of(work)
    archive = make_package(steps, args, "External", "zip")
    with zipfile.ZipFile(archive) as zip:
        infos = zip.infolist()
        top = f"{args.package}/"
        expect_entries("The zip", [i.filename for i in infos],
                       [top, f"{top}pierwsza.exe", f"{top}LICENSE.txt", f"{top}CZYTAJ.txt"])
        for info in infos:
            if abs(calendar.timegm(info.date_time) - args.epoch) > 1:
                raise Fault(f"The zip holds {info.filename} dated "
                            f"{utc(calendar.timegm(info.date_time))}, not {utc(args.epoch)} "
                            "(SOURCE_DATE_EPOCH)")
        for name in ["LICENSE.txt", "CZYTAJ.txt"]:
            text = zip.read(top + name)
            if b"\r\n" not in text or b"\n" in text.replace(b"\r\n", b""):
                raise Fault(f"{name} in the zip has lines that do not end in CR LF")
        zip.extractall(work / "unpacked")
    folder = work / "unpacked" / args.package

    # The version resource as windres reads it back from the file, Polish
    # letters as UTF-16 code units: \x015b is ś.
    resource = run(steps, 60, "windres, reading the version resource",
                   [args.windres, "-i", folder / "pierwsza.exe", "-O", "rc"])[1]
    for line in ["LANGUAGE 21, 1", f"FILEVERSION {args.version.replace('.', ', ')}, 0",
                 r'VALUE "FileDescription", L"Sprawdzanie pierwszo\x015bci liczb naturalnych"',
                 'VALUE "ProductName", "pierwsza"', f'VALUE "ProductVersion", "{args.version}"',
                 'VALUE "Translation", 0x415, 1200']:
        if line not in resource:
            raise Fault(f"The version resource of pierwsza.exe has no {line}:\n{resource}")
    if args.emulator:
        answers(steps, folder, [*args.emulator, folder / "pierwsza.exe"])


def read_shortcut(lnk):
    """The target and working folder of a shell link (.lnk), as liblnk
    reads them."""
    pylnk = import_debian("pylnk")
    if pylnk is None:
        raise Fault("liblnk's Python module is missing, so the shortcut cannot be read "
                    "(Debian: apt-get install python3-liblnk)")
    link = pylnk.file()
    try:
        link.open(str(lnk))
    except OSError as error:
        raise Fault(f"{lnk} is no shell link that liblnk reads: {error}") from None
    try:
        return link.local_path or "", link.working_directory or ""
    finally:
        link.close()


def changes(before, after, verb="added"):
    """What after has on drive C: and before has not (said with verb), and
    what it took away, for a message; nothing when they are the same."""
    added, gone = sorted(set(after) - set(before)), sorted(set(before) - set(after))
    return "\nand ".join(([f"{verb} on drive C:{listing(added)}"] if added else []) +
                         ([f"took away:{listing(gone)}"] if gone else []))


class Prefix:
    """A Wine prefix of the check's own, made afresh by scripts/steps.py,
    whose programs run as the check's steps."""

    UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"

    def __init__(self, steps, path):
        self.steps, self.drive = steps, path / "drive_c"
        make_wine_prefix(steps)

    def wait(self):
        """Waits until every program of the prefix has ended, so that the
        next step sees all they did."""
        run(self.steps, 60, "the end of the prefix's programs (wineserver --wait)",
            ["wineserver", "--wait"])

    def msiexec(self, what, *arguments, check=True):
        """Runs msiexec, then waits for the prefix; returns its status. An
        install is not made twice: only a start that never reached msiexec
        is made again."""
        status, _ = self.steps.run(180, what, [WINE, "msiexec", *arguments], wine="start")
        log = self.steps.last_log
        self.wait()
        if check and status != 0:
            raise Fault(f"{what} failed (exit status {status}; its output is in {log})")
        return status

    def registry(self, key):
        """The values of a registry key, or None when there is no such key."""
        status, output = self.steps.run(60, f"reg query {key}", [WINE, "reg", "query", key],
                                        wine="any")
        if status != 0:
            return None
        return dict(re.findall(r"^    (\S+) +REG_\w+ +(.*?)\r?$", output, re.M))

    def expect_registered(self, code, version):
        """A fault unless the list of installed programs shows the product
        code with its name, version and publisher."""
        values = self.registry(rf"{self.UNINSTALL}\{{{code}}}")
        if values is None:
            raise Fault(f"{{{code}}} (version {version}) is not in the list of installed programs")
        for name, value in [("DisplayName", "pierwsza"), ("DisplayVersion", version),
                            ("Publisher", "Autorzy programu pierwsza")]:
            if values.get(name) != value:
                raise Fault(f"The list of installed programs shows {{{code}}} with {name} "
                            f"\"{values.get(name)}\", not \"{value}\"")

    def expect_unregistered(self, code):
        values = self.registry(rf"{self.UNINSTALL}\{{{code}}}")
        if values is not None:
            raise Fault(f"{{{code}}} ({values.get('DisplayName')} {values.get('DisplayVersion')})"
                        " is still in the list of installed programs")


def check_msi(args):
    r"""The installer, run by Wine's msiexec in a Wine prefix of the check's
    own, made afresh: a silent install puts the three files, as packed, in
    C:\Program Files\pierwsza, the program answers from there, the
    Start-menu shortcut starts it there, and the list of installed programs
    shows its name, version and publisher; an installer of the next version
    replaces it, leaving the same files, and the older one then refuses to
    install over it; a silent uninstall leaves no file, entry or registry
    key (only Windows Installer's own empty C:\windows\Installer stays, as
    on Windows). The prefix's server is stopped however the check ends."""
    env = wine_environment(args.prefix)
    stop_wine_prefix(env)
    shutil.rmtree(args.prefix, ignore_errors=True)
    steps = steps_of(fresh(args.work), env)
    try:
        install_upgrade_uninstall(args, steps)
    finally:
        stop_wine_prefix(env)


def install_upgrade_uninstall(args, steps):
    msi = make_package(steps, args, "External", "msi")
    # The three files as the zip of the same run holds them, which the
    # installer must install and the newer one is made of.
    with zipfile.ZipFile(msi.with_suffix(".zip")) as zip:
        zip.extractall(args.work / "zip")
    staged = args.work / "zip" / args.package
    prefix = Prefix(steps, args.prefix)
    drive = prefix.drive
    before = entries_under(drive)

    # A silent install: the three files as the package holds them, the
    # program answering from there, its entry in the installed programs and
    # the registry value that stands for its shortcut.
    prefix.msiexec(f"msiexec /i {msi.name} /qn", "/i", msi, "/qn")
    folder = drive / "Program Files/pierwsza"
    names = ["pierwsza.exe", "LICENSE.txt", "CZYTAJ.txt"]
    expect_files(folder, names)
    for name in names:
        if (folder / name).read_bytes() != (staged / name).read_bytes():
            raise Fault(f"{folder / name} is not the file the package holds")
    answers(steps, args.work, [WINE, folder / "pierwsza.exe"])
    prefix.expect_registered(args.product_code, args.version)
    if (prefix.registry(r"HKLM\Software\pierwsza") or {}).get("StartMenuShortcut") != "0x1":
        raise Fault(r"The install wrote no StartMenuShortcut=1 in HKLM\Software\pierwsza")

    # The shortcut: Wine puts the shortcuts of a per-machine install in the
    # user's Start menu; Windows puts them in the one of all users.
    installed = entries_under(drive)
    name = "Pierwsza – sprawdzanie liczb pierwszych.lnk"
    shortcuts = [e for e in installed if e.endswith(f"/Start Menu/Programs/{name}")]
    if len(shortcuts) != 1:
        raise Fault(f"Not one Start-menu shortcut named {name} but {len(shortcuts)}:"
                    + listing(shortcuts))
    target, working_folder = read_shortcut(drive / shortcuts[0])
    if target != r"C:\Program Files\pierwsza\pierwsza.exe":
        raise Fault(rf'The shortcut starts "{target}", not C:\Program Files\pierwsza\pierwsza.exe')
    if working_folder.rstrip("\\") != r"C:\Program Files\pierwsza":
        raise Fault(f'The shortcut starts the program in "{working_folder}", not in its folder')

    # A newer version, of the same files, replaces this one: its own product
    # code, the same upgrade code.
    major_minor, patch = args.version.rsplit(".", 1)
    newer = f"{major_minor}.{int(patch) + 1}"
    newer_code = str(uuid.uuid5(args.uuid_namespace, f"product {newer}")).upper()
    newer_msi = args.work / "newer.msi"
    run(steps, 300, f"making the installer of version {newer}", [
        args.cmake, f"-DSTAGE={staged}", f"-DVERSION={newer}", f"-DPRODUCT_CODE={newer_code}",
        f"-DEPOCH={args.epoch}", f"-DWXS={args.wxs}", f"-DUUID_NAMESPACE={args.uuid_namespace}",
        f"-DOUTPUT={newer_msi}", "-P", args.package_script])
    prefix.msiexec(f"msiexec /i {newer_msi.name} /qn", "/i", newer_msi, "/qn")
    prefix.expect_unregistered(args.product_code)
    prefix.expect_registered(newer_code, newer)
    # The same files and shortcut as before; Windows Installer's cached copy
    # of the package (C:\windows\Installer\<random>.msi) is the newer one's.
    def uncached(entries):
        return [e for e in entries if e == "windows/Installer/" or
                not e.startswith("windows/Installer/")]
    if change := changes(uncached(installed), uncached(entries_under(drive))):
        raise Fault(f"The upgrade {change}")

    # The older version does not install over the newer one.
    if prefix.msiexec(f"msiexec /i {msi.name} /qn, over the newer version", "/i", msi, "/qn",
                      check=False) == 0:
        raise Fault(f"Version {args.version} installed over the newer {newer}")
    prefix.expect_unregistered(args.product_code)
    prefix.expect_registered(newer_code, newer)

    # A silent uninstall leaves nothing: no file, no entry, no registry key.
    # Windows Installer's own cache folder, which the first install made,
    # stays, empty, as it does on Windows.
    prefix.msiexec(f"msiexec /x {newer_msi.name} /qn", "/x", newer_msi, "/qn")
    prefix.expect_unregistered(newer_code)
    values = prefix.registry(r"HKLM\Software\pierwsza")
    if values is not None:
        raise Fault(r"HKLM\Software\pierwsza is left after the uninstall:"
                    + listing(f"{k}={v}" for k, v in values.items()))
    after = [e for e in entries_under(drive) if e != "windows/Installer/" or e in before]
    if change := changes(before, after, "left"):
        raise Fault(f"The uninstall {change}")
    cache = sorted(p.name for p in (drive / "windows/Installer").glob("*"))
    if cache:
        raise Fault(f"The uninstall left Windows Installer's copy of the package:{listing(cache)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    checks = parser.add_subparsers(dest="check", required=True)

    def check(function, *options, emulator=False):
        sub = checks.add_parser(function.__name__.removeprefix("check_"),
                                help=function.__doc__.split(".")[0])
        sub.set_defaults(run=function)
        for option, kind in [("build", Path), ("work", Path), ("cpack", str), ("package", str),
                             ("epoch", int), *options]:
            sub.add_argument(f"--{option.replace('_', '-')}", type=kind, required=True)
        if emulator:
            sub.add_argument("emulator", nargs="*", help="a cross build's emulator, after --")

    check(check_tgz, ("cmake", str), ("bindir", str), ("mandir", str), ("docdir", str),
          emulator=True)
    check(check_deb, ("version", str), ("page", Path), ("license", Path))
    check(check_zip, ("version", str), ("windres", str), emulator=True)
    check(check_msi, ("version", str), ("cmake", str), ("prefix", Path), ("product_code", str),
          ("uuid_namespace", uuid.UUID), ("wxs", Path), ("package_script", Path))
    args = parser.parse_args()
    # A check asked to stop stops the step it waits for first.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        args.run(args)
    except (Fault, StepFailed) as fault:
        print(f"FAILED: {fault}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
