#!/usr/bin/env python3
"""Checks that bin/line_proxy carries bytes unchanged both ways, in order, with each side's end
(FIN) passed on after its last bytes, for many connections at once sharing the line.

  line_proxy_check.py [folder holding line_proxy]  (default build/bench/bin)

An echo server on 127.0.0.1 reads each connection to its end, then sends back what it read with
its bytes reversed and closes. Through the proxy, 20 clients at once each send a different random
body (up to 3 MB), close their sending side, and must read back exactly the reversed body and
then the end. The line is fast (5 ms, 400 Mbit/s) so the check is quick; no time is judged.
Exit status 0 when every connection came back whole.
"""

import os
import random
import socket
import subprocess
import sys
import threading

CLIENTS = 20


def echo_server(listener):
    def serve(conn):
        with conn:
            parts = []
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                parts.append(data)
            conn.sendall(b"".join(parts)[::-1])

    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def client(port, body, results, index):
    try:
        # A lost end would leave the client waiting: after a minute it counts as cut.
        with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
            sender = threading.Thread(target=lambda: (s.sendall(body), s.shutdown(socket.SHUT_WR)))
            sender.start()
            parts = []
            while True:
                data = s.recv(65536)
                if not data:
                    break
                parts.append(data)
            sender.join()
        results[index] = b"".join(parts) == body[::-1]
    except OSError as e:
        print("line_proxy_check: connection %d: %s" % (index, e), file=sys.stderr)
        results[index] = False


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "bench", "bin")
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    threading.Thread(target=echo_server, args=(listener,), daemon=True).start()
    proxy = subprocess.Popen([os.path.join(folder, "line_proxy"), "--dinle", "127.0.0.1:0", "--hedef",
                              "127.0.0.1:%d" % listener.getsockname()[1], "--rtt-ms", "5", "--mbit", "400"],
                             stdout=subprocess.PIPE, text=True)
    try:
        line = proxy.stdout.readline()
        if not line.startswith("dinle "):
            print("line_proxy_check: line_proxy did not start", file=sys.stderr)
            return 1
        port = int(line.rsplit(":", 1)[1])
        rng = random.Random(7)
        # Empty, one byte, odd sizes around the proxy's 64 KiB reads, and large bodies.
        sizes = [0, 1, 65535, 65536, 65537] + [rng.randrange(1, 3 << 20) for _ in range(CLIENTS - 5)]
        results = [None] * CLIENTS
        threads = [threading.Thread(target=client, args=(port, rng.randbytes(n), results, i))
                   for i, n in enumerate(sizes)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        proxy.terminate()
        proxy.wait()
        listener.close()
    bad = [i for i, ok in enumerate(results) if not ok]
    if bad:
        print("line_proxy_check: connections %s came back changed or cut" % bad, file=sys.stderr)
        return 1
    print("line_proxy_check: %d connections came back whole" % CLIENTS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
