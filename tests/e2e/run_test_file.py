"""Runs one end-to-end test file as CTest does: every test of the file, verbosely.
Exit status 0 when all passed, 1 when one failed, and 77 when not one test ran because
every one was skipped (a missing tool, another platform): CTest then reports the file
as skipped, so a green run never hides a file that did not run.

Usage: python3 run_test_file.py tests/e2e/test_x.py"""

import importlib.util
import os
import sys
import unittest

ALL_SKIPPED = 77


def main():
    path = os.path.abspath(sys.argv[1])
    sys.path.insert(0, os.path.dirname(path))
    found = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    suite = unittest.defaultTestLoader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        return ALL_SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
