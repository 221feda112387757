"""The service's HTTP front against hostile and careless clients, byte by byte on raw sockets:
framing it must refuse and close on, limits, 405, names HTTP compares without case, pipelined
requests, clients that trickle, and a second service on a port already taken."""

import http.client
import io
import json
import os
import select
import socket
import subprocess
import threading
import time
import unittest

from servetest import DRAVLIN, Service, Sim, fresh_journal, workdir

# Beyond this the service has cut a connection that never finished its request.
REQUEST_DEADLINE = 10


def exchange(port, raw, source="127.0.0.1", seconds=5):
    """Sends raw bytes, reads until the service closes or `seconds` pass: (bytes, closed)."""
    connection = socket.socket()
    connection.bind((source, 0))
    connection.settimeout(seconds)
    connection.connect(("127.0.0.1", port))
    data = b""
    closed = False
    try:
        connection.sendall(raw)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            part = connection.recv(65536)
            if not part:
                closed = True
                break
            data += part
    except socket.timeout:
        pass
    except ConnectionResetError:
        closed = True
    finally:
        connection.close()
    return data, closed


class Kept(io.BufferedReader):
    """A reader http.client cannot close: each response leaves the next one's bytes in it."""

    def close(self):
        pass


class OneFile:
    """Hands http.client the same reader for every response of one connection."""

    def __init__(self, reader):
        self.reader = reader

    def makefile(self, *_):
        return self.reader


def responses(data):
    """The (status, headers, body) of each answer in the bytes, in order."""
    reader = Kept(io.BytesIO(data))
    found = []
    while reader.peek(1):
        response = http.client.HTTPResponse(OneFile(reader))
        response.begin()
        found.append((response.status, dict(response.getheaders()), response.read()))
    return found


def request_bytes(method, path, headers=(), body=b""):
    lines = ["%s %s HTTP/1.1" % (method, path)] + list(headers)
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


class HttpFrontTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = workdir("http_front")
        cls.sim = Sim(cls.folder)
        cls.service = Service({1: "tcp://127.0.0.1:%d" % cls.sim.port}, fresh_journal(cls.folder))

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        cls.sim.stop()

    def test_broken_framing_is_refused_and_the_connection_closed(self):
        host = "Host: localhost"
        json_type = "Content-Type: application/json"
        # After each, a second request rides along: it must not be read as one.
        smuggled = b"GET /registers HTTP/1.1\r\nHost: localhost\r\n\r\n"
        cases = [
            ("length and chunked", ["Content-Length: 5", "Transfer-Encoding: chunked"],
             b"0\r\n\r\n", 400),
            ("chunked and length", ["Transfer-Encoding: chunked", "Content-Length: 5"],
             b"0\r\n\r\n", 400),
            ("two lengths", ["Content-Length: 2", "Content-Length: 5"], b"{}", 400),
            ("a list of lengths", ["Content-Length: 2, 5"], b"{}", 400),
            ("a signed length", ["Content-Length: +2"], b"{}", 400),
            ("a negative length", ["Content-Length: -2"], b"{}", 400),
            ("a hexadecimal length", ["Content-Length: 0x2"], b"{}", 400),
            ("a folded header", ["X-Note: one", " two", "Content-Length: 2"], b"{}", 400),
            ("a folded header with a tab", ["X-Note: one", "\ttwo", "Content-Length: 2"],
             b"{}", 400),
            ("space before the colon", ["Content-Length : 2"], b"{}", 400),
            ("tab before the colon", ["Content-Length\t: 2"], b"{}", 400),
            ("a coding other than chunked", ["Transfer-Encoding: gzip"], b"{}", 400),
            ("chunked twice", ["Transfer-Encoding: chunked, chunked"], b"0\r\n\r\n", 400),
            ("a broken chunk", ["Transfer-Encoding: chunked"], b"zz\r\n{}\r\n0\r\n\r\n", 400),
            ("a header with a NUL", ["X-Note: a\x00b", "Content-Length: 2"], b"{}", 400),
            ("too many headers", ["X-N%d: 1" % n for n in range(150)] + ["Content-Length: 2"],
             b"{}", 431),
            ("headers too large", ["X-Big: " + "a" * 20000, "Content-Length: 2"], b"{}", 431),
            ("a body too large", ["Content-Length: %d" % (2 * 1024 * 1024)], b"{}", 413),
        ]
        for name, headers, body, expected in cases:
            with self.subTest(name):
                raw = request_bytes("POST", "/registers/1/cancel", [host, json_type] + headers,
                                    body)
                data, closed = exchange(self.service.port, raw + smuggled)
                answers = responses(data)
                self.assertEqual([a[0] for a in answers], [expected], data[:300])
                self.assertTrue(closed, "the connection was left open")
        for name, raw in [
            ("no Host", b"GET /registers HTTP/1.1\r\n\r\n"),
            ("two Hosts", b"GET /registers HTTP/1.1\r\nHost: localhost\r\nHost: x\r\n\r\n"),
            ("a bare line feed", b"GET /registers HTTP/1.1\nHost: localhost\n\n"),
            ("a space in the target", b"GET /regi sters HTTP/1.1\r\nHost: localhost\r\n\r\n"),
        ]:
            with self.subTest(name):
                data, closed = exchange(self.service.port, raw + smuggled)
                self.assertEqual([a[0] for a in responses(data)], [400], data[:300])
                self.assertTrue(closed, "the connection was left open")

    def test_known_path_with_another_method_is_405_with_allow(self):
        cases = [
            ("PUT", "/registers", 405, "GET"),
            ("DELETE", "/registers/1", 405, "GET"),
            ("PATCH", "/registers/1/receipts", 405, "POST"),
            ("GET", "/registers/1/receipts", 405, "POST"),
            ("BREW", "/openapi.json", 405, "GET"),
            ("PUT", "/nowhere", 404, None),
            ("GET", "/registers/1/nowhere", 404, None),
        ]
        for method, path, expected, allowed in cases:
            with self.subTest(method=method, path=path):
                status, body, headers = self.service.request(method, path)
                self.assertEqual(status, expected, body)
                self.assertEqual(body["error"]["kind"], "request")
                if allowed:
                    self.assertIn(allowed, headers["Allow"].split(", "))
                else:
                    self.assertNotIn("Allow", headers)

    def test_names_compared_without_case_are_taken(self):
        cases = [
            ("host in capitals", "GET", "/registers", ["Host: LOCALHOST"]),
            ("host name and port", "GET", "/registers", ["hOsT: LocalHost:80"]),
            ("header names in lower case", "POST", "/registers/1/cancel",
             ["host: localhost", "content-type: application/json", "content-length: 2"]),
            ("media type in capitals", "POST", "/registers/1/cancel",
             ["Host: localhost", "Content-Type: Application/JSON", "Content-Length: 2"]),
            ("media type with a parameter", "POST", "/registers/1/cancel",
             ["Host: localhost", "Content-Type: application/json; charset=UTF-8",
              "Content-Length: 2"]),
        ]
        for name, method, path, headers in cases:
            with self.subTest(name):
                body = b"{}" if method == "POST" else b""
                data, _ = exchange(self.service.port,
                                   request_bytes(method, path, headers + ["Connection: close"],
                                                 body), seconds=30)
                self.assertEqual([a[0] for a in responses(data)], [200], data[:300])

    def test_pipelined_requests_are_answered_in_order(self):
        raw = (request_bytes("GET", "/registers/1", ["Host: localhost"]) +
               request_bytes("POST", "/registers/1/cancel",
                             ["Host: localhost", "Content-Type: application/json",
                              "Content-Length: 2"], b"{}") +
               request_bytes("GET", "/nowhere", ["Host: localhost", "Connection: close"]))
        data, closed = exchange(self.service.port, raw, seconds=30)
        answers = responses(data)
        self.assertEqual([a[0] for a in answers], [200, 200, 404], data[:600])
        self.assertEqual(json.loads(answers[0][2])["register"], 1)
        self.assertIn("cancelled", json.loads(answers[1][2]))
        self.assertTrue(closed)

    def test_slow_clients_do_not_starve_an_honest_till(self):
        # Each sends its request line and then a header byte every half second; the service
        # must cut them by the request's deadline however steadily they trickle.
        start = b"POST /registers/1/receipts HTTP/1.1\r\nHost: localhost\r\nX-Slow: "
        ends = []
        lock = threading.Lock()
        go = threading.Event()

        def trickle(source):
            connection = socket.socket()
            connection.bind((source, 0))
            connection.settimeout(5)
            began = time.monotonic()
            outcome = "survived"
            try:
                connection.connect(("127.0.0.1", self.service.port))
                connection.sendall(start)
                go.wait(10)
                for _ in range(2 * (REQUEST_DEADLINE + 5)):
                    readable, _, _ = select.select([connection], [], [], 0.5)
                    if readable:
                        data = connection.recv(4096)
                        outcome = "turned away" if data.startswith(b"HTTP/1.1 503") else "cut"
                        break
                    connection.sendall(b"a")
            except OSError:
                outcome = "cut"
            finally:
                connection.close()
            with lock:
                ends.append((source, outcome, time.monotonic() - began))

        attackers = ([threading.Thread(target=trickle, args=("127.0.0.2",)) for _ in range(100)]
                     + [threading.Thread(target=trickle, args=("127.0.0.1",)) for _ in range(4)])
        for attacker in attackers:
            attacker.start()
        go.set()
        try:
            for _ in range(6):
                time.sleep(0.5)
                began = time.monotonic()
                status, body, _ = self.service.request("GET", "/registers", timeout=1)
                self.assertEqual(status, 200, body)
                self.assertLess(time.monotonic() - began, 1)
        finally:
            for attacker in attackers:
                attacker.join(2 * REQUEST_DEADLINE + 20)
        outcomes = [outcome for _, outcome, _ in ends]
        self.assertEqual(len(ends), len(attackers))
        self.assertNotIn("survived", outcomes)
        # One address cannot take every connection: most of the hundred were turned away.
        self.assertGreater(outcomes.count("turned away"), 50)
        from_one = [o for source, o, _ in ends if source == "127.0.0.1"]
        self.assertEqual(from_one, ["cut"] * 4)
        self.assertTrue(all(seconds < REQUEST_DEADLINE + 5 for _, _, seconds in ends))
        # And the till is served as before once they are gone.
        self.assertEqual(self.service.request("GET", "/registers", timeout=5)[0], 200)

    def test_a_second_service_cannot_take_the_port(self):
        folder = workdir("http_front_second")
        env = dict(os.environ, DRAVLIN_COM1="tcp://127.0.0.1:%d" % self.sim.port)
        run = subprocess.run(
            [DRAVLIN, "serve", "--journal", fresh_journal(folder), "--register", "COM1",
             "--listen", "127.0.0.1:%d" % self.service.port],
            capture_output=True, text=True, timeout=60, env=env)
        self.assertNotEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("cannot listen", run.stdout + run.stderr)
        self.assertEqual(self.service.request("GET", "/registers")[0], 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
