"""scripts/deb-src-entries derives the deb-src entries of this release from apt's own deb
entries, in either of apt's forms: the same URIs (whatever mirror or proxy they name),
suites, components and keyring; disabled entries, existing deb-src lines and other
releases' repositories are left out. The sources are given to it through an apt
configuration of the test's own (APT_CONFIG); the one address they name is the first
that this machine's apt already fetches from, so the test writes no address of its own."""

import os
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "deb-src-entries"))


def release_codename():
    try:
        with open("/etc/os-release", encoding="utf-8") as release:
            for line in release:
                if line.startswith("VERSION_CODENAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return ""


def apt_mirror():
    """The first repository address of this machine's own deb entries, or None."""
    try:
        listed = subprocess.run(["apt-get", "indextargets", "--format", "$(REPO_URI)"], capture_output=True,
                                text=True, timeout=30).stdout.split()
    except (OSError, subprocess.SubprocessError):
        return None
    return sorted(listed)[0] if listed else None


def paragraphs(text):
    found = []
    for block in text.strip().split("\n\n"):
        fields = {}
        current = None
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                fields[current] += "\n" + line
            else:
                current, _, value = line.partition(":")
                fields[current.lower()] = value.strip()
                current = current.lower()
        found.append(fields)
    return found


@unittest.skipUnless(shutil.which("apt-config"), "apt-config not found: not a Debian-like system")
class DebSrcEntries(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="veskar-apt-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.parts = os.path.join(self.folder, "sources.list.d")
        os.mkdir(self.parts)
        self.list = os.path.join(self.folder, "sources.list")
        self.config = os.path.join(self.folder, "apt.conf")
        with open(self.config, "w", encoding="utf-8") as config:
            config.write(f'Dir::Etc::sourcelist "{self.list}";\nDir::Etc::sourceparts "{self.parts}";\n')
        self.release = release_codename() or "bookworm"
        self.mirror = apt_mirror()
        if self.mirror is None:
            self.skipTest("apt has no deb entry on this machine to take an address from")

    def write(self, path, text):
        with open(path, "w", encoding="utf-8") as out:
            out.write(text.replace("REL", self.release).replace("MIRROR", self.mirror))

    def run_script(self):
        environment = dict(os.environ, APT_CONFIG=self.config)
        return subprocess.run([SCRIPT], capture_output=True, text=True, env=environment, timeout=30)

    def test_entries_of_both_forms_keep_their_address_suites_components_and_keyring(self):
        self.write(self.list,
                   "# a comment\n"
                   "deb [arch=amd64 signed-by=/keys/mirror.gpg] MIRROR REL main contrib # note\n"
                   "deb MIRROR REL-updates main\n"
                   "deb-src MIRROR REL main\n")
        self.write(os.path.join(self.parts, "archive.sources"),
                   "Types: deb\n"
                   "# a comment inside the paragraph\n"
                   "URIs: MIRROR\n"
                   "Suites: REL\n"
                   "  REL-security\n"
                   "Components: main non-free\n"
                   "Signed-By:\n"
                   " -----BEGIN PGP PUBLIC KEY BLOCK-----\n"
                   " .\n"
                   " -----END PGP PUBLIC KEY BLOCK-----\n"
                   "\n"
                   "Enabled: no\n"
                   "Types: deb\n"
                   "URIs: MIRROR\n"
                   "Suites: REL\n"
                   "Components: main\n")
        self.write(os.path.join(self.parts, "vendor.sources"),
                   "Types: deb\nURIs: MIRROR\nSuites: nodistro\nComponents: main\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        found = paragraphs(result.stdout)
        self.assertEqual([entry["uris"] for entry in found], [self.mirror] * 3)
        self.assertTrue(all(entry["types"] == "deb-src" for entry in found))
        self.assertEqual([entry["suites"] for entry in found],
                         [self.release, self.release + "-updates", f"{self.release} {self.release}-security"])
        self.assertEqual([entry.get("components") for entry in found], ["main contrib", "main", "main non-free"])
        self.assertEqual(found[0]["signed-by"], "/keys/mirror.gpg")
        self.assertNotIn("signed-by", found[1])
        self.assertIn("-----BEGIN PGP PUBLIC KEY BLOCK-----", found[2]["signed-by"])
        self.assertNotIn("arch", found[0])

    def test_no_deb_entry_is_a_failure_with_its_reason(self):
        self.write(self.list, "deb-src MIRROR REL main\n")
        self.write(os.path.join(self.parts, "vendor.sources"),
                   "Types: deb\nURIs: MIRROR\nSuites: nodistro\nComponents: main\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertIn("no deb entry", result.stderr)


if __name__ == "__main__":
    unittest.main()
