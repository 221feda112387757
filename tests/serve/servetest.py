"""What the service's tests share: dravlin-sim and dravlin serve as processes, a byte-counting tap
between them, an HTTP client, and the paper roll read as receipts (the oracle)."""

import http.client
import json
import os
import queue
import random
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

DRAVLIN = os.environ.get("DRAVLIN_PATH", "dravlin")
SIM = os.environ.get("DRAVLIN_SIM_PATH", "dravlin-sim")
WORK = os.environ.get("SERVE_TEST_WORK", tempfile.gettempdir())


class Lines:
    """A process's standard output read by a thread, line by line, so a test can wait for one
    line with a bound and the pipe never fills."""

    def __init__(self, process):
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(process,), daemon=True).start()

    def _read(self, process):
        for line in process.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def wait_for(self, pattern, seconds=20):
        deadline = time.monotonic() + seconds
        seen = []
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            seen.append(line)
            found = re.search(pattern, line)
            if found:
                return found
        raise RuntimeError("no line matching %r; got: %s" % (pattern, "".join(seen)))


class Sim:
    """dravlin-sim listening on a loopback TCP port, its roll in a file."""

    def __init__(self, folder, *options):
        self.roll = os.path.join(folder, "roll-%d.txt" % random.randrange(1 << 30))
        if os.path.exists(self.roll):
            os.remove(self.roll)
        self.process = subprocess.Popen(
            [SIM, "--listen", "127.0.0.1:0", "--roll", self.roll, "--articles", "0", *options],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.output = Lines(self.process)
        self.port = int(self.output.wait_for(r"listening on tcp://127\.0\.0\.1:(\d+)").group(1))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)

    def receipts(self):
        return read_roll(self.roll)


class Tap:
    """A TCP relay in front of the emulator that counts the bytes the service sends it: what
    reaches the line."""

    def __init__(self, target_port):
        self.target = target_port
        self.sent = 0
        self.received = 0
        self.lock = threading.Lock()
        self.cut = False
        self.open_sockets = []
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                if self.cut:
                    # The register is unreachable: the connection goes before a byte is carried.
                    client.close()
                    continue
            client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            upstream = socket.create_connection(("127.0.0.1", self.target))
            with self.lock:
                self.open_sockets += [client, upstream]
            upstream.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self._pump, args=(client, upstream, True), daemon=True).start()
            threading.Thread(target=self._pump, args=(upstream, client, False), daemon=True).start()

    def _pump(self, source, sink, counted):
        try:
            while True:
                data = source.recv(4096)
                if not data:
                    break
                with self.lock:
                    if counted:
                        self.sent += len(data)
                    else:
                        self.received += len(data)
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def count(self):
        with self.lock:
            return self.sent

    def set_cut(self, cut):
        """Cut: every connection through the tap is dropped and new ones are closed at once, as
        for a register switched off or unplugged; uncut carries them again."""
        with self.lock:
            self.cut = cut
            dropped, self.open_sockets = (self.open_sockets, []) if cut else ([], self.open_sockets)
        for s in dropped:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def both_ways(self):
        with self.lock:
            return self.sent + self.received

    def close(self):
        self.listener.close()


class Service:
    """dravlin serve on a free loopback port, its registers given as COM number -> address."""

    def __init__(self, registers, journal, *options, env=None):
        self.registers = registers
        self.journal = journal
        self.options = list(options)
        self.extra_env = env or {}
        self.process = None
        self.start()

    def start(self):
        env = dict(os.environ)
        for number, address in self.registers.items():
            env["DRAVLIN_COM%d" % number] = address
        env.update(self.extra_env)
        args = [DRAVLIN, "serve", "--journal", self.journal]
        if "--listen" not in self.options:
            args += ["--listen", "127.0.0.1:0"]
        for number in self.registers:
            args += ["--register", "COM%d" % number]
        self.process = subprocess.Popen(args + self.options, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=env)
        self.output = Lines(self.process)
        self.port = int(self.output.wait_for(r"listening on http://[0-9.]+:(\d+)").group(1))

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(10)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.kill()

    def request(self, method, path, body=None, headers=None, timeout=150):
        return request(self.port, method, path, body, headers, timeout)


_error_kinds = {}


def error_kinds(port):
    """The error kinds the service's API document lists; empty when it cannot be read (a
    service that wants a token)."""
    if port not in _error_kinds:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        try:
            connection.request("GET", "/openapi.json")
            response = connection.getresponse()
            data = response.read()
            _error_kinds[port] = set(
                json.loads(data)["components"]["schemas"]["Error"]["properties"]["error"]
                ["properties"]["kind"]["enum"]) if response.status == 200 else set()
        finally:
            connection.close()
    return _error_kinds[port]


def request(port, method, path, body=None, headers=None, timeout=150):
    """(status, parsed JSON or text, headers). A dict body goes as JSON. Every error kind
    received must be one the API document lists."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    sent_headers = dict(headers or {})
    if isinstance(body, (dict, list)):
        body = json.dumps(body)
    if body is not None:
        sent_headers.setdefault("Content-Type", "application/json")
    try:
        connection.request(method, path, body=body, headers=sent_headers)
        response = connection.getresponse()
        data = response.read().decode("utf-8")
        kind = response.getheader("Content-Type", "")
        parsed = json.loads(data) if kind.startswith("application/json") else data
        if isinstance(parsed, dict) and isinstance(parsed.get("error"), dict):
            known = error_kinds(port)
            assert not known or parsed["error"].get("kind") in known, \
                "error kind %r is not in the API document" % parsed["error"].get("kind")
        return response.status, parsed, dict(response.getheaders())
    finally:
        connection.close()


def read_roll(path):
    """The roll's receipts: each a dict with its lines' names, 'paid' or 'cancelled'."""
    receipts = []
    current = None
    if not os.path.exists(path):
        return receipts
    with open(path, "rb") as roll:
        for raw in roll:
            line = raw.decode("cp1250").rstrip("\n")
            if line.startswith("Racun br."):
                current = {"lines": [], "voids": [], "end": None}
                receipts.append(current)
            elif current is None:
                continue
            elif line.startswith("UKUPNO"):
                current["end"] = "paid"
                current = None
            elif line.startswith("PONISTEN RACUN"):
                current["end"] = "cancelled"
                current = None
            elif line.startswith("STORNO "):
                current["voids"].append(line[len("STORNO "):].split("  ")[0].strip())
            elif line and not line.startswith(" ") and not line.startswith("-") \
                    and not line.startswith("Kasa:"):
                current["lines"].append(line.split("  ")[0].strip())
    return receipts


def paid_receipts_by_sale(receipts, sale_of_line):
    """How many paid receipts hold each sale's lines, and the paid receipts that hold lines of
    no sale or of two."""
    counts = {}
    strays = []
    for receipt in receipts:
        if receipt["end"] != "paid":
            continue
        sales = {sale_of_line(name) for name in receipt["lines"]}
        if len(sales) != 1 or None in sales:
            strays.append(receipt)
            continue
        sale = sales.pop()
        counts[sale] = counts.get(sale, 0) + 1
    return counts, strays


def receipt_body(sale_id, lines, extra_cash=100, cashier="Test"):
    total = sum((price * quantity + 500) // 1000 for _, price, quantity in lines)
    return {
        "saleId": sale_id,
        "cashier": cashier,
        "lines": [{"name": name, "price": price, "quantity": quantity, "rate": 1}
                  for name, price, quantity in lines],
        "payments": [{"kind": "cash", "amount": total + extra_cash}],
    }


def random_lines(rng, sale, most):
    """One to `most` lines named after the sale, each worth at least 0.01 (a price from 0.10, a
    quantity from 0.100), as the register takes them."""
    return [("%s-%d" % (sale, j), rng.randrange(10, 5000), rng.randrange(100, 3000))
            for j in range(rng.randrange(1, most + 1))]


def journal_states(path):
    connection = sqlite3.connect(path)
    try:
        return dict(connection.execute("SELECT sale_id, state FROM sales"))
    finally:
        connection.close()


def seed_from_env(name, default=None):
    value = os.environ.get(name)
    seed = int(value) if value else (default if default is not None else random.randrange(1 << 31))
    print("%s=%d" % (name, seed), file=sys.stderr)
    return seed


def workdir(name):
    folder = os.path.join(WORK, name)
    os.makedirs(folder, exist_ok=True)
    return folder


def fresh_journal(folder, name="journal.sqlite"):
    """The path of a journal in the folder, with whatever an earlier run left there (the
    database and its WAL files) removed."""
    journal = os.path.join(folder, name)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(journal + suffix):
            os.remove(journal + suffix)
    return journal


def run_load(registers, receipts_each, sim_options=(), name="load"):
    """`registers` emulators and as many clients, each client selling `receipts_each` receipts
    on its own register, all at once through one service. Returns (per receipt: (sale, outcome,
    seconds, bytes both ways on its line)), and the receipts on each emulator's roll."""
    folder = workdir(name)
    journal = fresh_journal(folder)
    sims = [Sim(folder, *sim_options) for _ in range(registers)]
    taps = [Tap(sim.port) for sim in sims]
    service = Service({n + 1: "tcp://127.0.0.1:%d" % taps[n].port for n in range(registers)},
                      journal, "--queue-wait", "60")
    results = [[] for _ in range(registers)]

    def client(index):
        rng = random.Random(index)
        for number in range(receipts_each):
            sale = "L%d_%d" % (index + 1, number)
            lines = random_lines(rng, sale, 4)
            before = taps[index].both_ways()
            began = time.monotonic()
            status, answer, _ = service.request(
                "POST", "/registers/%d/receipts" % (index + 1), receipt_body(sale, lines))
            elapsed = time.monotonic() - began
            results[index].append((sale, answer.get("outcome", "status %d" % status), elapsed,
                                   taps[index].both_ways() - before))

    try:
        threads = [threading.Thread(target=client, args=(i,)) for i in range(registers)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        service.stop()
        for tap in taps:
            tap.close()
        for sim in sims:
            sim.stop()
    return [r for rs in results for r in rs], [read_roll(sim.roll) for sim in sims]
