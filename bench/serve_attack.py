#!/usr/bin/python3
"""Hostile and normal clients of `humidgas serve`, for bench/serve_load.sh.

Not a test: the load run starts these against a server of its own over
loopback and stops them.

serve_attack.py hold PORT --slow N --idle M [--source ADDRESS]
    Holds N connections that send a request head one byte a second, never
    ending it, and M that send nothing. A connection the server closes (or
    refuses) is opened again a second later. Runs until SIGTERM, then prints
    what it saw on one line.

serve_attack.py flood PORT --clients N --path PATH [--sources FIRST-LAST]
    N keep-alive clients, each asking for PATH again as soon as its answer
    has come, spread over the loopback addresses FIRST to LAST (default
    127.0.0.1 alone). Runs until SIGTERM, then prints the answers and the
    503s it got on one line.

serve_attack.py unread PORT --clients N --path PATH
    N connections, each receiving into a 4 KiB buffer, that send one request
    for PATH and read nothing of the answer. Runs until SIGTERM, then prints
    how many the server had closed.

serve_attack.py victim PORT [--requests N] [--within SECONDS]
    A normal client from 127.0.0.1: GET /api/state?t=30&rh=40 on a new
    connection each time, one after the other, 10 ms apart, for N requests or
    until SECONDS have passed. Prints one line: requests, p50 and p99 and the
    longest in ms, the 503s, and those failed (any other status than 200, an
    error, or no answer within 15 s).
"""

import argparse
import errno
import resource
import selectors
import signal
import socket
import sys
import time

HEAD = (b"GET /api/state?t=30&rh=40 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n"
        b"X-Padding: ")


def raise_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


class Held:
    def __init__(self, slow):
        self.slow = slow
        self.sock = None
        self.sent = 0
        self.reopen_at = 0.0


def hold(args):
    raise_file_limit()
    sel = selectors.DefaultSelector()
    held = [Held(True) for _ in range(args.slow)] + [Held(False) for _ in range(args.idle)]
    stats = {"opened": 0, "closed": 0, "answered": 0, "refused": 0}
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(1))

    def close(h, now):
        if h.sock is not None:
            try:
                sel.unregister(h.sock)
            except (KeyError, ValueError):
                pass
            h.sock.close()
            h.sock = None
            stats["closed"] += 1
        h.reopen_at = now + 1.0

    def open_one(h, now):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            if args.source:
                s.bind((args.source, 0))
            err = s.connect_ex(("127.0.0.1", args.port))
        except OSError:
            s.close()
            h.reopen_at = now + 1.0
            stats["refused"] += 1
            return
        if err not in (0, errno.EINPROGRESS):
            s.close()
            h.reopen_at = now + 1.0
            stats["refused"] += 1
            return
        h.sock, h.sent = s, 0
        sel.register(s, selectors.EVENT_READ, h)
        stats["opened"] += 1

    # Opened over the first second, not all in one burst.
    start = time.monotonic()
    for i, h in enumerate(held):
        h.reopen_at = start + i / max(len(held), 1)
    next_byte = start + 1.0
    while not stopping:
        now = time.monotonic()
        for h in held:
            if h.sock is None and now >= h.reopen_at:
                open_one(h, now)
        if now >= next_byte:
            next_byte = now + 1.0
            for h in held:
                if h.sock is None or not h.slow:
                    continue
                byte = HEAD[h.sent:h.sent + 1] or b"a"
                try:
                    h.sock.send(byte)
                    h.sent += 1
                except (BlockingIOError, InterruptedError):
                    pass
                except OSError as e:
                    if e.errno != errno.ENOTCONN:
                        close(h, now)
        try:
            events = sel.select(timeout=0.1)
        except InterruptedError:
            continue
        for key, _ in events:
            h = key.data
            try:
                data = h.sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            if data.startswith(b"HTTP/"):
                stats["answered"] += 1
            if not data:
                close(h, time.monotonic())
    still = sum(h.sock is not None for h in held)
    print(f"opened {stats['opened']}, closed by the server {stats['closed']}, "
          f"answered {stats['answered']}, not connected {stats['refused']}, "
          f"open at the end {still}")


def addresses(span):
    """127.0.0.2-127.0.0.9 as the list of its addresses."""
    first, _, last = span.partition("-")
    last = last or first
    base, a = first.rsplit(".", 1)
    return [f"{base}.{k}" for k in range(int(a), int(last.rsplit(".", 1)[1]) + 1)]


class Flooder:
    def __init__(self, source):
        self.source = source
        self.sock = None
        self.got = b""


def flood(args):
    raise_file_limit()
    sel = selectors.DefaultSelector()
    sources = addresses(args.sources)
    clients = [Flooder(sources[k % len(sources)]) for k in range(args.clients)]
    request = b"GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (args.path.encode(), args.port)
    stats = {"answered": 0, "503": 0, "reopened": 0}
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(1))

    def start(c):
        if c.sock is not None:
            try:
                sel.unregister(c.sock)
            except (KeyError, ValueError):
                pass
            c.sock.close()
            stats["reopened"] += 1
        try:
            c.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            c.sock.bind((c.source, 0))
            c.sock.connect(("127.0.0.1", args.port))
            c.sock.setblocking(False)
            c.sock.sendall(request)
        except OSError:
            c.sock.close()
            c.sock = None
            return
        c.got = b""
        sel.register(c.sock, selectors.EVENT_READ, c)

    for c in clients:
        start(c)
    while not stopping:
        for c in clients:
            if c.sock is None:
                start(c)
        try:
            events = sel.select(timeout=0.1)
        except InterruptedError:
            continue
        for key, _ in events:
            c = key.data
            try:
                data = c.sock.recv(1 << 20)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            if not data:
                start(c)
                continue
            c.got += data
            head, sep, body = c.got.partition(b"\r\n\r\n")
            if not sep:
                continue
            length = 0
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value.strip())
            if len(body) < length:
                continue
            stats["503" if c.got[9:12] == b"503" else "answered"] += 1
            if b"connection: close" in head.lower():
                start(c)
                continue
            c.got = body[length:]
            try:
                c.sock.sendall(request)
            except OSError:
                start(c)
    print(f"answered {stats['answered']}, 503 {stats['503']}, reopened {stats['reopened']}")


def unread(args):
    raise_file_limit()
    request = b"GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (args.path.encode(), args.port)
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    socks = []
    for _ in range(args.clients):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.connect(("127.0.0.1", args.port))
        s.sendall(request)
        socks.append(s)
    while not stopping:
        time.sleep(0.1)
    closed = 0
    for s in socks:
        # A connection the server closed reads to its end (or is reset)
        # once its buffer is drained.
        s.setblocking(False)
        try:
            while True:
                data = s.recv(1 << 20)
                if not data:
                    closed += 1
                    break
        except BlockingIOError:
            pass
        except OSError:
            closed += 1
        s.close()
    print(f"closed by the server {closed} of {len(socks)}")


def one_request(port, timeout):
    """Status of one GET on a new connection, or -1 for an error or no answer."""
    deadline = time.monotonic() + timeout
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.sendall(b"GET /api/state?t=30&rh=40 HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                      b"Connection: close\r\n\r\n" % port)
            got = b""
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    return -1
                s.settimeout(left)
                chunk = s.recv(65536)
                if not chunk:
                    break
                got += chunk
                head, sep, body = got.partition(b"\r\n\r\n")
                if sep:
                    for line in head.split(b"\r\n")[1:]:
                        name, _, value = line.partition(b":")
                        if name.strip().lower() == b"content-length" and \
                                len(body) >= int(value.strip()):
                            return int(got[9:12])
            return int(got[9:12]) if got.startswith(b"HTTP/1.") else -1
    except (OSError, ValueError):
        return -1


def victim(args):
    times, s503, failed = [], 0, 0
    end = time.monotonic() + args.within
    while len(times) < args.requests and time.monotonic() < end:
        t0 = time.perf_counter()
        status = one_request(args.port, 15.0)
        times.append((time.perf_counter() - t0) * 1000.0)
        if status == 503:
            s503 += 1
        elif status != 200:
            failed += 1
        time.sleep(0.01)
    times.sort()

    def pct(p):
        return times[min(len(times) - 1, int(p * len(times)))] if times else float("nan")

    print(f"{len(times)} {pct(0.5):.1f} {pct(0.99):.1f} {times[-1] if times else 0:.1f} "
          f"{s503} {failed}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    h = sub.add_parser("hold")
    h.add_argument("port", type=int)
    h.add_argument("--slow", type=int, default=0)
    h.add_argument("--idle", type=int, default=0)
    h.add_argument("--source", default="")
    f = sub.add_parser("flood")
    f.add_argument("port", type=int)
    f.add_argument("--clients", type=int, default=128)
    f.add_argument("--path", default="/api/chart?style=handbook")
    f.add_argument("--sources", default="127.0.0.1")
    u = sub.add_parser("unread")
    u.add_argument("port", type=int)
    u.add_argument("--clients", type=int, default=32)
    u.add_argument("--path", required=True)
    v = sub.add_parser("victim")
    v.add_argument("port", type=int)
    v.add_argument("--requests", type=int, default=200)
    v.add_argument("--within", type=float, default=60.0)
    args = parser.parse_args()
    {"hold": hold, "flood": flood, "unread": unread, "victim": victim}[args.what](args)


if __name__ == "__main__":
    sys.exit(main())
