"""The shared end-to-end driver: starts the engine, talks UCI to it, reads its answers.

Every end-to-end test (tests/e2e, through its link tests/e2e/uci_driver.py) and every
script of scripts/ that drives the engine imports this module from its own folder
(Python standard library only). A typical test:

    from uci_driver import Engine

    with Engine() as engine:
        engine.skip_banner()
        engine.send("uci")
        engine.read_until("uciok")
        engine.send("isready")
        engine.expect("readyok")
        engine.send("quit")
        assert engine.wait_exit() == 0

Environment:
    VESKAR_ENGINE          path of the program (fallback: build/veskar-linux of the
                           source tree)
    VESKAR_ENGINE_WRAPPER  optional command prefix placed before the program, split with
                           shlex, e.g. "qemu-arm -cpu arm1176 -L /usr/arm-linux-gnueabi"
    VESKAR_SANITIZED       "1" in the sanitizer build: use smaller depths (see
                           `sanitized()`)
    VESKAR_BIN_DIR         the build directory (tools live there)
    VESKAR_PLATFORM        "windows" for the Windows program (run under wine)
    VESKAR_LAUNCHER        "1" when the wrapper starts the Windows program through the
                           test launcher, which then owns the program's standard input
                           (see `launched()`)

Every program writes LF line ends on every platform: a line is what comes before an LF,
so a CR the program wrote stays part of the line and fails any comparison.

Standard output is read by a thread into a queue, so every read has a time-out and a
hanging engine fails a test instead of hanging it. Standard error is collected by a
second thread; `stderr_text()` returns all of it once the program has ended.
"""

import os
import queue
import shlex
import subprocess
import threading
import time

# This file is scripts/uci_driver.py; the end-to-end tests reach it through the link
# tests/e2e/uci_driver.py, so the tree is found from the file itself, not the link.
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))

# Time-outs in seconds. Emulated and sanitized builds are slow: scale generously.
DEFAULT_TIMEOUT = 10.0
QUIET_WINDOW = 0.5

# The banner: six text lines and an empty line, printed before any command is read.
BANNER_LINES = 7

_EOF = object()


class EngineError(AssertionError):
    """A failed expectation about the engine's output or exit (fails the test)."""


def engine_path():
    """Path of the engine program under test."""
    return os.environ.get("VESKAR_ENGINE") or os.path.join(SOURCE_DIR, "build", "veskar-linux")


def engine_command(args=()):
    """The full command line: the wrapper prefix (if any), the program, extra arguments."""
    wrapper = shlex.split(os.environ.get("VESKAR_ENGINE_WRAPPER", ""))
    return wrapper + [engine_path()] + list(args)


def tool_path(name):
    """Path of one of the project's tools ("veskar-perft", "veskar-bench", "veskar-eval")
    in the build under test; the Windows build's programs end in ".exe"."""
    bin_dir = os.environ.get("VESKAR_BIN_DIR") or os.path.join(SOURCE_DIR, "build")
    return os.path.join(bin_dir, name + (".exe" if windows() else ""))


def tool_command(name, args=()):
    """A tool's command line, with the same wrapper prefix as the engine's: a tool of a
    cross build runs under the same emulator."""
    wrapper = shlex.split(os.environ.get("VESKAR_ENGINE_WRAPPER", ""))
    return wrapper + [tool_path(name)] + list(args)


def windows():
    """True when the program under test is the Windows build (run under wine)."""
    return os.environ.get("VESKAR_PLATFORM") == "windows"


def launched():
    """True when the Windows program is started through the test launcher, which gives
    it a Windows pipe as standard input whatever the test passes as `stdin`."""
    return os.environ.get("VESKAR_LAUNCHER") == "1"


def _strip_line_end(raw):
    return raw[:-1] if raw.endswith(b"\n") else raw


def sanitized():
    """True in the sanitizer build, where tests should use smaller depths."""
    return os.environ.get("VESKAR_SANITIZED", "0") == "1"


def tablebases():
    """False when the program under test was built without tablebase support
    (VESKAR_TABLEBASES off): it never loads a table."""
    return os.environ.get("VESKAR_TABLEBASES", "1") != "0"


NO_TABLEBASES = "built without tablebase support (VESKAR_TABLEBASES off)"


def time_scale():
    """Factor for time-outs: emulated and sanitized runs are slower."""
    scale = 1.0
    if sanitized():
        scale *= 4.0
    if os.environ.get("VESKAR_ENGINE_WRAPPER"):
        scale *= 4.0
    return scale


class Engine:
    """One running engine process.

    Lines are sent with `send`; output lines (without the newline) are taken one at a
    time with `read_line`, or checked with `expect`, `read_until` and `expect_silence`.
    Every line read so far is kept in `transcript` for failure messages.
    """

    def __init__(self, args=(), extra_env=None, timeout=DEFAULT_TIMEOUT, stdin=None,
                 preexec_fn=None, program=None, tool=None):
        """Start the engine.

        program:    another UCI program to start instead of the engine under test (an
                    opponent or oracle such as /usr/games/stockfish), without wrapper
        tool:       the name of one of the project's tools to start instead (see
                    tool_command), e.g. "veskar-eval"
        args:       extra command-line arguments (the engine ignores them)
        extra_env:  variables added to the inherited environment
        timeout:    default time-out of every read, in seconds (scaled by time_scale())
        stdin:      None for a pipe the test writes to, or a file descriptor/file to use
                    as the engine's standard input instead (send() is then unavailable)
        preexec_fn: run in the child before the engine starts (e.g. to set a limit)
        """
        self.timeout = timeout * time_scale()
        self.transcript = []
        self._lines = queue.Queue()
        self._stdout_chunks = []
        self._stderr_chunks = []
        self._exit_status = None
        env = None
        if extra_env:
            env = dict(os.environ)
            env.update(extra_env)
        if tool is not None:
            command = tool_command(tool, args)
        elif program is not None:
            command = [program] + list(args)
        else:
            command = engine_command(args)
        self._spawn_args = (command, stdin, env, preexec_fn)
        self._sent = False
        self._started_again = False
        self._spawn()

    def _spawn(self):
        command, stdin, env, preexec_fn = self._spawn_args
        self.process = subprocess.Popen(
            command,
            stdin=subprocess.PIPE if stdin is None else stdin,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
            preexec_fn=preexec_fn,
        )
        self._out_reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._err_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._out_reader.start()
        self._err_reader.start()

    def _failed_to_start_under_wine(self):
        """Wine, with many programs starting at once, now and then fails to start one: it
        ends at once, having written nothing (or the launcher's report of the failed
        creation). Such a start may be tried once more, before anything was sent."""
        if not windows() or self._started_again or self._sent or self._spawn_args[1] is not None:
            return False
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            return False
        self._err_reader.join(timeout=2)
        said = self.stderr_text()
        return not self.transcript and (said == "" or said.startswith("launcher: CreateProcess() failed"))

    def _start_again(self):
        self._started_again = True
        self._lines = queue.Queue()
        self._stdout_chunks = []
        self._stderr_chunks = []
        self._spawn()

    # ---- context manager: the process never outlives the test ----
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    # ---- readers ----
    def _read_stdout(self):
        # The stream and the stores of this start (a start made again has its own).
        stream, chunks, lines = self.process.stdout, self._stdout_chunks, self._lines
        for raw in iter(stream.readline, b""):
            chunks.append(raw)
            lines.put(_strip_line_end(raw).decode("utf-8", "replace"))
        lines.put(_EOF)

    def _read_stderr(self):
        # Each chunk as it arrives (a buffered read of 4096 would wait for all of them):
        # the end of the stream may come late, after the program's exit, when a process
        # it started still holds the stream (the first program under wine in a prefix
        # starts wine's services, which keep it until they end a few seconds later).
        descriptor, chunks = self.process.stderr.fileno(), self._stderr_chunks
        try:
            for chunk in iter(lambda: os.read(descriptor, 4096), b""):
                chunks.append(chunk)
        except (OSError, ValueError):
            pass   # closed by kill() on the way out of a test

    def _context(self):
        tail = "\n".join(self.transcript[-15:])
        return f"\n--- last lines read ---\n{tail}\n--- end ---"

    # ---- writing ----
    def send(self, line):
        """Write one command line (a newline is added)."""
        self._sent = True
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def send_raw(self, data):
        """Write bytes or text exactly as given (no newline added)."""
        self._sent = True
        if isinstance(data, str):
            data = data.encode()
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_stdin(self):
        """End the engine's input (end of file)."""
        if self.process.stdin is None:
            return
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    # ---- reading ----
    def read_line(self, timeout=None):
        """The next output line. Raises EngineError on time-out or end of output."""
        timeout = self.timeout if timeout is None else timeout * time_scale()
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise EngineError(f"no output line within {timeout:.1f} s" + self._context()) from None
        if line is _EOF:
            self._lines.put(_EOF)   # stay at end for later reads
            raise EngineError("output ended (the engine closed standard output)" + self._context())
        self.transcript.append(line)
        return line

    def expect(self, expected, timeout=None):
        """The next line must equal `expected` exactly (trailing blanks count)."""
        line = self.read_line(timeout)
        if line != expected:
            raise EngineError(f"expected {expected!r}, got {line!r}" + self._context())
        return line

    def read_until(self, match, timeout=None):
        """Read lines until one matches; return all lines read, the match last.

        `match` is a prefix text (the line starts with it) or a predicate on the line.
        The time-out applies to the whole wait, not to each line.
        """
        test = match if callable(match) else (lambda line: line.startswith(match))
        limit = self.timeout if timeout is None else timeout * time_scale()
        deadline = time.monotonic() + limit
        lines = []
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise EngineError(f"no line matching {match!r} within {limit:.1f} s" + self._context())
            line = self.read_line(remaining / time_scale())
            lines.append(line)
            if test(line):
                return lines

    def skip_banner(self):
        """Read the credits banner (six lines and an empty one); return its lines."""
        try:
            first = self.read_line()
        except EngineError:
            if not self._failed_to_start_under_wine():
                raise
            self._start_again()
            first = self.read_line()
        lines = [first] + [self.read_line() for _ in range(BANNER_LINES - 1)]
        if lines[-1] != "":
            raise EngineError(f"banner does not end with an empty line: {lines!r}")
        return lines

    def expect_silence(self, window=QUIET_WINDOW):
        """Check that no output line arrives within `window` seconds."""
        try:
            line = self._lines.get(timeout=window * time_scale())
        except queue.Empty:
            return
        if line is _EOF:
            self._lines.put(_EOF)
            return
        self.transcript.append(line)
        raise EngineError(f"unexpected output {line!r}" + self._context())

    def expect_silence_of(self, predicate, window=QUIET_WINDOW):
        """Read whatever arrives within `window` seconds; none of it may match
        `predicate`. Returns the lines read."""
        deadline = time.monotonic() + window * time_scale()
        lines = []
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return lines
            try:
                line = self._lines.get(timeout=remaining)
            except queue.Empty:
                return lines
            if line is _EOF:
                self._lines.put(_EOF)
                return lines
            self.transcript.append(line)
            lines.append(line)
            if predicate(line):
                raise EngineError(f"unexpected output {line!r}" + self._context())

    def sync(self):
        """Send "isready" and wait for "readyok": every earlier command has been executed
        and its output (if any) has been read before the returned list's last line."""
        self.send("isready")
        return self.read_until(lambda line: line == "readyok")

    def output_after(self, *lines):
        """Send the lines, then synchronise; return what came out, without "readyok"."""
        for line in lines:
            self.send(line)
        return self.sync()[:-1]

    # ---- ending ----
    def wait_exit(self, timeout=None):
        """Wait for the program to end; return its exit status (negative: a signal)."""
        timeout = self.timeout if timeout is None else timeout * time_scale()
        try:
            self._exit_status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise EngineError(f"the engine did not exit within {timeout:.1f} s" + self._context()) from None
        self._out_reader.join(timeout=2)
        self._err_reader.join(timeout=2)
        return self._exit_status

    def remaining_output(self):
        """After the exit: every line not yet read."""
        rest = []
        while True:
            try:
                line = self._lines.get(timeout=1)
            except queue.Empty:
                return rest
            if line is _EOF:
                self._lines.put(_EOF)
                return rest
            self.transcript.append(line)
            rest.append(line)

    def stderr_text(self):
        """Everything written to standard error (complete once the program has ended)."""
        return self.stderr_bytes().decode("utf-8", "replace")

    def stderr_bytes(self):
        """Standard error byte for byte (complete once the program has ended)."""
        return b"".join(self._stderr_chunks)

    def stdout_bytes(self):
        """Standard output byte for byte, as far as the reader has got (all of it once
        the program has ended and `wait_exit` has returned)."""
        return b"".join(self._stdout_chunks)

    def kill(self):
        """Stop the program if it still runs (used on the way out of a test)."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            if stream is None:
                continue
            try:
                stream.close()
            except (BrokenPipeError, OSError):
                pass


def new_engine(*options):
    """A started engine with one search thread and the given (name, value) options set,
    its banner read and every setoption executed."""
    engine = Engine()
    engine.skip_banner()
    for name, value in (("Threads", "1"),) + tuple(options):
        engine.send(f"setoption name {name} value {value}")
    engine.sync()
    return engine


def finish(test, engine):
    """Quit the engine and check that it ends with status 0 and nothing on stderr."""
    engine.send("quit")
    test.assertEqual(engine.wait_exit(), 0)
    test.assertEqual(engine.stderr_text(), "")


def thread_count(engine):
    """Threads of the engine's process (Linux: its /proc task list)."""
    return len(os.listdir(f"/proc/{engine.process.pid}/task"))


def settled_thread_count(engine, expected, limit=20.0):
    """The thread count once it equals `expected`, or the last count after `limit`
    seconds: workers that have left their loop finish asynchronously."""
    deadline = time.monotonic() + limit
    count = thread_count(engine)
    while count != expected and time.monotonic() < deadline:
        time.sleep(0.01)
        count = thread_count(engine)
    return count
