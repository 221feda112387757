#!/usr/bin/env python3
"""dravlin serve's memory under a header flood: one request of 30 MB of short headers, then four at
once, against one service on loopback. Prints the service's resident peak (VmHWM from
/proc/PID/status) after it started, after each flood, and what each flood was answered.

Usage: bench/serve_header_flood.py [build folder, default build] [--megabytes N (default 30)]
                                   [--dravlin PATH (default the build's)]"""

import os
import socket
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
megabytes = 30
if "--megabytes" in args:
    at = args.index("--megabytes")
    megabytes = int(args[at + 1])
    del args[at:at + 2]
dravlin = None
if "--dravlin" in args:
    at = args.index("--dravlin")
    dravlin = os.path.abspath(args[at + 1])
    del args[at:at + 2]
build = os.path.abspath(args[0] if args else os.path.join(root, "build"))
os.environ["DRAVLIN_PATH"] = dravlin or os.path.join(build, "cli", "dravlin")
os.environ["DRAVLIN_SIM_PATH"] = os.path.join(build, "simulator", "dravlin-sim")
os.environ.setdefault("SERVE_TEST_WORK", tempfile.mkdtemp(prefix="serve-bench-"))
os.environ["XDG_CONFIG_HOME"] = os.environ["SERVE_TEST_WORK"]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(root, "tests", "serve"))

from servetest import Service, Sim, fresh_journal, workdir  # noqa: E402

CHUNK = b"".join(b"X-Flood-%06d: v\r\n" % n for n in range(4096))


def memory(pid):
    """(peak, now) resident memory of the process in MiB."""
    fields = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return (int(fields["VmHWM"].split()[0]) / 1024, int(fields["VmRSS"].split()[0]) / 1024)


def flood(port, size, outcome):
    """Sends the request line and `size` bytes of headers as fast as the service takes them."""
    connection = socket.create_connection(("127.0.0.1", port))
    connection.settimeout(120)
    sent = 0
    began = time.monotonic()
    try:
        connection.sendall(b"GET /registers HTTP/1.1\r\nHost: localhost\r\n")
        while sent < size:
            connection.sendall(CHUNK)
            sent += len(CHUNK)
        connection.sendall(b"\r\n")
    except OSError:
        pass
    answer = b""
    try:
        answer = connection.recv(200)
    except OSError:
        pass
    connection.close()
    status = answer.split(b"\r\n", 1)[0].decode("latin-1") or "(closed, no answer)"
    outcome.append((sent, status, time.monotonic() - began))


def run(service, floods, size):
    outcomes = []
    threads = [threading.Thread(target=flood, args=(service.port, size, outcomes))
               for _ in range(floods)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for sent, status, seconds in outcomes:
        print("  %6.1f MB sent until the service stopped reading, %5.2f s: %s" % (sent / 1e6, seconds, status))


folder = workdir("bench-flood")
sim = Sim(folder)
service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, fresh_journal(folder))
try:
    pid = service.process.pid
    service.request("GET", "/registers")
    print("service %s" % os.environ["DRAVLIN_PATH"])
    print("started:              peak %6.1f MiB, now %6.1f MiB" % memory(pid))
    size = megabytes * 1000 * 1000
    print("one flood of %d MB of headers:" % megabytes)
    run(service, 1, size)
    print("after it:             peak %6.1f MiB, now %6.1f MiB" % memory(pid))
    print("four floods at once:")
    run(service, 4, size)
    time.sleep(0.5)
    print("after them:           peak %6.1f MiB, now %6.1f MiB" % memory(pid))
    status = service.request("GET", "/registers", timeout=10)[0]
    print("an honest request after: %d" % status)
finally:
    service.stop()
    sim.stop()
