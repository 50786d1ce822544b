#!/usr/bin/env python3
"""Checks that bin/line_proxy carries bytes unchanged both ways, in order, with each side's end
(FIN) passed on after its last bytes, for many connections at once sharing the line.

  line_proxy_check.py [folder holding line_proxy]  (default build/bench/bin)

An echo server on 127.0.0.1 reads each connection to its end, then sends back what it read with
its bytes reversed and closes. Through the proxy, 20 clients at once each send a different random
body (up to 3 MB, or 12 MB for a slow reader), close their sending side, and must read back exactly the reversed body and
then the end; half of them read slowly, so the proxy must hold what they cannot take yet. The line is fast (5 ms, 400 Mbit/s) so the check is quick; no time is judged.
Exit status 0 when every connection came back whole.
"""

import os
import random
import socket
import subprocess
import sys
import threading
import time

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
    # Every other client reads slowly through a small receive buffer, so that the
    # proxy finds it full and must keep what it could not hand over yet.
    slow = index % 2 == 1
    try:
        s = socket.socket()
        if slow:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        # A lost end would leave the client waiting: after a minute it counts as cut.
        s.settimeout(60)
        s.connect(("127.0.0.1", port))
        with s:
            sender = threading.Thread(target=lambda: (s.sendall(body), s.shutdown(socket.SHUT_WR)))
            sender.start()
            parts = []
            while True:
                data = s.recv(4096 if slow else 65536)
                if not data:
                    break
                parts.append(data)
                if slow:
                    time.sleep(0.0002)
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
        # The slow readers' bodies outgrow what the kernel buffers for them.
        sizes = [0, 1, 65535, 65536, 65537] + [rng.randrange(1, 3 << 20) if i % 2 == 0 else
                                                rng.randrange(8 << 20, 12 << 20) for i in range(5, CLIENTS)]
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
