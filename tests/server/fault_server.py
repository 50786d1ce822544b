#!/usr/bin/env python3
"""HTTP server for the launcher's network tests: serves content and misbehaves
on request. Python 3 standard library only.

    fault_server.py [--port-file FILE] [--pid-file FILE] [--max-seconds N]
                    [--stop-on-eof] [FOLDER]

Listens on 127.0.0.1 only, on a port the system picks. The port is the first
line of standard output and, with --port-file, the whole content of FILE
(written atomically once the server listens; removed when it stops). The
server stops by itself after --max-seconds (default 3600), on SIGTERM or
SIGINT, on GET /__quit, and with --stop-on-eof when standard input closes.

Every connection gets one answer and is closed ("Connection: close"), so a
client never reuses a connection and every request is counted once.

Content of GET /<path>, first match wins:
  1. "gen=N" among the fault items (below): N bytes of the test pattern,
     byte i = (131 * i + i // 7) % 256;
  2. a body stored with POST /__store/<path>;
  3. the file FOLDER/<path> (percent-decoded, never outside FOLDER);
  4. otherwise 404.
A POST answers 200 "ok\\n" (or the "gen=N" pattern) unless a fault says
otherwise.

Faults: put "/__fault/<items>/" in front of the path. <items> is a comma
list; "id=..." is ignored, so a test can make a path no other test uses.
  status=N     answer N (body "status N\\n"); for GET and POST
  redirect     302 to the same URL without this item
  delay=S      wait S seconds before answering (S may be fractional)
  close        read the request, then close without an answer
  resetnow     read the request, then reset the connection (no answer)
  flip=K       invert byte K of the body (no K: the middle byte)
  long=N       N extra bytes after the body, Content-Length included
  short=N      Content-Length of the whole body, but N bytes fewer sent
  length=N     Content-Length: N whatever the body is
  nolength     no Content-Length: the body ends when the connection closes
  chunked      "Transfer-Encoding: chunked" in pieces of 65536 bytes, no
               Content-Length
  stall=S      send the headers and "after" bytes of body, wait S seconds,
               send the rest
  reset        send the headers and "after" bytes of body, wait "wait"
               seconds (default 0.3), then reset the connection
  after=B      bytes of body before a stall (default 0) or reset (default half)
  trickle=S    send the headers and "after" bytes of body, then one byte
               every S seconds until the body is sent or the client leaves
  headtrickle=S  send a status line, then one header line every S seconds,
               never ending the headers, until the client leaves
  rate=N       send the body at about N bytes a second (pieces of 64 KiB), as
               a server that paces each connection
  on=SUFFIX    apply the faults only to paths that end in SUFFIX (".pak":
               the content files, not the manifest beside them)
  from=N,to=M  apply the faults only to the N-th to M-th request of this
               path (1-based, both optional); "gen" and the validator items
               below always apply
  later=N      with "to": every request after the "to"-th answers N instead
               (a server that broke off a transfer and then went down)

Mirror roles: "mirror=ROLE" among the items makes the folder below the prefix
a mirror of the patch server that behaves one way for every request, whatever
"on", "from" and "to" say (the launcher's mirror tests put it in a mirror's
base URL). The manifest and its signature are the paths that end in ".json"
or ".json.sig"; everything else is a content file.
  mirror=down     a mirror whose server is gone behind its proxy: every
                  request answers 503
  mirror=wrong    serves the manifest and signature as they are, but every
                  content file with its middle byte inverted (right size,
                  wrong bytes)
  mirror=nofiles  serves the manifest and signature, answers 404 for every
                  content file (a mirror whose copy is not complete yet)
  mirror=ok       serves everything as it is (a healthy mirror whose
                  requests are counted apart from the others)

Ranges and validators. Every 200 answer of content carries an ETag (a digest
of the content, so a changed stored body changes it) and a fixed
Last-Modified. A GET with "Range: bytes=..." (a list of "A-B", "A-" and "-N"
items) gets 206, unless "If-Range" names another validator than the current
one: then 200 and the whole body. One satisfiable range: its bytes and
"Content-Range: bytes A-B/T"; several: a "multipart/byteranges" body with
one part per range, in the asked order, not merged; none: 416. A list that
does not parse is ignored (200). The faults above apply to the body that is
sent (for several ranges, to the whole multipart body).
  norange      ignore Range: always 200 and the whole body
  singlerange  a list of several ranges gets 200 and the whole body; one
               range is served
  rangejoin    a list of several ranges is served as one part, from the
               first asked byte to the last (a server that joins ranges)
  rangecut=N   every range served N bytes shorter at its end than asked, its
               Content-Range and the lengths telling so (at least one byte)
  rangeflip    the first byte of every range served is inverted
  rangetwice   a multipart answer sends its first part twice (first and
               second)
  etag=X       the ETag is "X" (quoted)
  noetag       neither ETag nor Last-Modified
  weaketag     a weak ETag (W/"...") and no Last-Modified
  vchange      the ETag changes with every request of the path, so no
               If-Range ever matches a later request
  ifrangeoff   answer ranges whatever If-Range says (a server that ignores it)
  badrange     a 206 whose range starts one byte after the asked one

Bookkeeping, keyed by the request path without its query, as sent (for a
faulted request the key includes the /__fault/<items> prefix):
  GET  /__ping                -> "ok"
  GET  /__quit                -> "bye", then the server stops
  GET  /__count/<path>        -> the number of requests for /<path> so far
  GET  /__count?path=<path>   -> the same, the path percent-encoded
  GET  /__busy/<path>         -> the most requests for /<path> that were being
                                 answered at once so far
  GET  /__request/<n>/<path>  -> the n-th (1-based) request for /<path>:
                                 "METHOD target\\r\\n", its header lines as
                                 received ("Name: value\\r\\n"), "\\r\\n",
                                 then its body; 404 when there is none
  GET  /__requests/<path>     -> JSON list of those requests: method, target,
                                 headers ([name, value] pairs), body_base64
  POST /__store/<path>        -> keeps the body; GET /<path> serves it
Several test programs share one server at a time, so tests use paths of
their own (the id item) and never clear anything.
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import signal
import socket
import struct
import sys
import threading
import time
import urllib.parse

STOP = threading.Event()
LOCK = threading.Lock()
COUNTS = {}
REQUESTS = {}
STORED = {}
FOLDER = None

LAST_MODIFIED = "Mon, 07 Dec 2026 10:00:00 GMT"
VALIDATOR_ITEMS = ("gen", "id", "etag", "noetag", "weaketag", "vchange", "norange", "ifrangeoff", "badrange",
                   "singlerange", "rangejoin", "rangetwice")
BUSY = {}
MOST_BUSY = {}
BOUNDARY = "fault-server-ranges-7d1c"

_PERIOD = 1792  # the pattern repeats after 7 * 256 bytes
_BLOCK = bytes(((131 * i + i // 7) & 0xFF) for i in range(_PERIOD))


def pattern(size):
    return (_BLOCK * (size // _PERIOD + 1))[:size]


def parse_items(text):
    items = {}
    for item in text.split(","):
        if not item:
            continue
        name, _, value = item.partition("=")
        items[name] = value
    return items


def number(items, name, default):
    value = items.get(name, "")
    if value == "":
        return default
    return float(value) if "." in value else int(value)


def parse_ranges(text, size):
    """[(first, last)] of a "bytes=" list against a body of `size` bytes, the
    unsatisfiable items left out; None when the text is no such list."""
    if not text.startswith("bytes="):
        return None
    ranges = []
    for item in text[len("bytes="):].split(","):
        first, dash, last = item.strip().partition("-")
        if not dash:
            return None
        if first == "":
            if not last.isdigit():
                return None
            if int(last) > 0 and size > 0:
                ranges.append((max(0, size - int(last)), size - 1))
            continue
        if not first.isdigit() or not (last == "" or last.isdigit()):
            return None
        if last != "" and int(last) < int(first):
            return None
        if int(first) < size:
            ranges.append((int(first), size - 1 if last == "" else min(int(last), size - 1)))
    return ranges


def split_fault(path):
    """(items, rest) for /__fault/<items>/<rest>; ({}, path) otherwise."""
    if not path.startswith("/__fault/"):
        return {}, path
    spec, _, rest = path[len("/__fault/"):].partition("/")
    return parse_items(spec), "/" + rest


def is_manifest_path(path):
    return path.endswith(".json") or path.endswith(".json.sig")


def mirror_items(role, real):
    """The fault items a mirror role adds for the path `real`."""
    if role == "down":
        return {"status": "503"}
    if role == "wrong" and not is_manifest_path(real):
        return {"flip": ""}
    if role == "nofiles" and not is_manifest_path(real):
        return {"status": "404"}
    return {}


def file_content(path):
    if FOLDER is None:
        return None
    relative = urllib.parse.unquote(path).lstrip("/")
    full = os.path.realpath(os.path.join(FOLDER, relative))
    root = os.path.realpath(FOLDER)
    if os.path.commonpath([full, root]) != root or not os.path.isfile(full):
        return None
    with open(full, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FaultServer/1"

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), format % args))

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    # -- sending -----------------------------------------------------------

    def send_all(self, data):
        try:
            self.wfile.write(data)
            self.wfile.flush()
        except OSError:
            pass

    def head(self, status, length, extra=()):
        self.close_connection = True
        lines = ["HTTP/1.1 %d %s" % (status, self.responses.get(status, ("Status",))[0])]
        if not any(line.lower().startswith("content-type:") for line in extra):
            lines.append("Content-Type: application/octet-stream")
        if length is not None:
            lines.append("Content-Length: %d" % length)
        lines.extend(extra)
        lines.append("Connection: close")
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def plain(self, status, body, extra=()):
        self.send_all(self.head(status, len(body), extra) + body)

    def reset(self):
        """Abort the connection with RST instead of FIN."""
        self.close_connection = True
        try:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            os.close(self.connection.detach())
        except OSError:
            pass

    # -- requests ----------------------------------------------------------

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        self.log_message("%s %s", self.command, self.path)
        path, _, query = self.path.partition("?")
        body = self.read_body() if self.command == "POST" else b""
        if path.startswith("/__") and not path.startswith("/__fault/"):
            self.control(path, query, body)
            return

        record = {
            "method": self.command,
            "target": self.path,
            "headers": list(self.headers.items()),
            "body": body,
        }
        with LOCK:
            COUNTS[path] = COUNTS.get(path, 0) + 1
            attempt = COUNTS[path]
            REQUESTS.setdefault(path, []).append(record)
            BUSY[path] = BUSY.get(path, 0) + 1
            MOST_BUSY[path] = max(MOST_BUSY.get(path, 0), BUSY[path])
        try:
            self.answer_request(path, query, attempt)
        finally:
            with LOCK:
                BUSY[path] -= 1

    def answer_request(self, path, query, attempt):

        items, real = split_fault(path)
        first = number(items, "from", 1)
        last = number(items, "to", attempt)
        role = items.get("mirror", "")
        if "later" in items and "to" in items and attempt > last:
            items = {"status": items["later"]}
        elif not first <= attempt <= last or not real.endswith(items.get("on", "")):
            items = {k: v for k, v in items.items() if k in VALIDATOR_ITEMS}
        if role:
            items.update(mirror_items(role, real))
        self.answer(items, real, query, attempt)

    def validators(self, items, content, attempt):
        """The header lines naming this content's version."""
        if "noetag" in items:
            return []
        if "etag" in items:
            tag = items["etag"]
        else:
            tag = hashlib.sha256(content).hexdigest()[:16]
        if "vchange" in items:
            tag += "-%d" % attempt
        if "weaketag" in items:
            return ['ETag: W/"%s"' % tag]
        return ['ETag: "%s"' % tag, "Last-Modified: " + LAST_MODIFIED]

    def ranged(self, items, content, lines):
        """(status, body, extra lines) for a Range request; None for a whole answer."""
        asked = self.headers.get("Range", "")
        if self.command != "GET" or not asked or "norange" in items:
            return None
        ranges = parse_ranges(asked, len(content))
        if ranges is None:
            return None
        guard = self.headers.get("If-Range")
        if guard is not None and "ifrangeoff" not in items:
            current = [line.split(": ", 1)[1] for line in lines]
            if guard not in current:
                return None
        if not ranges:
            return 416, b"", ["Content-Range: bytes */%d" % len(content)]
        if len(ranges) > 1 and "singlerange" in items:
            return None
        if len(ranges) > 1 and "rangejoin" in items:
            ranges = [(min(first for first, _ in ranges), max(last for _, last in ranges))]
        if "badrange" in items:
            first, last = ranges[0]
            ranges[0] = (min(first + 1, len(content) - 1), last)
        if "rangecut" in items:
            cut = number(items, "rangecut", 1)
            ranges = [(first, max(first, last - cut)) for first, last in ranges]
        pieces = []
        for first, last in ranges:
            piece = content[first:last + 1]
            if "rangeflip" in items:
                piece = bytes([piece[0] ^ 0xFF]) + piece[1:]
            pieces.append(("Content-Range: bytes %d-%d/%d" % (first, last, len(content)), piece))
        if len(pieces) == 1:
            return 206, pieces[0][1], [pieces[0][0]]
        if "rangetwice" in items:
            pieces.insert(1, pieces[0])
        body = b""
        for header, piece in pieces:
            body += ("\r\n--%s\r\nContent-Type: application/octet-stream\r\n%s\r\n\r\n"
                     % (BOUNDARY, header)).encode("latin-1") + piece
        body += ("\r\n--%s--\r\n" % BOUNDARY).encode("latin-1")
        return 206, body, ["Content-Type: multipart/byteranges; boundary=" + BOUNDARY]

    def answer(self, items, real, query, attempt=1):
        if "delay" in items:
            STOP.wait(number(items, "delay", 0))
        if "close" in items:
            self.close_connection = True
            return
        if "resetnow" in items:
            self.reset()
            return
        if "headtrickle" in items:
            self.close_connection = True
            pause = number(items, "headtrickle", 1)
            self.send_all(b"HTTP/1.1 200 OK\r\n")
            line = 0
            while not STOP.wait(pause):
                line += 1
                try:
                    self.wfile.write(b"X-Bekle: %d\r\n" % line)
                    self.wfile.flush()
                except OSError:
                    return
            return
        if "redirect" in items:
            rest = ",".join(k if v == "" else k + "=" + v for k, v in items.items() if k != "redirect")
            target = "/__fault/%s%s" % (rest or "id=", real)
            if query:
                target += "?" + query
            self.plain(302, b"", ["Location: " + target])
            return

        status = 200
        if "status" in items:
            status = number(items, "status", 200)
            content = b"status %d\n" % status
            if "gen" in items:
                content = pattern(number(items, "gen", 0))
        elif "gen" in items:
            content = pattern(number(items, "gen", 0))
        elif self.command == "POST":
            content = b"ok\n"
        else:
            with LOCK:
                content = STORED.get(real)
            if content is None:
                content = file_content(real)
            if content is None:
                status, content = 404, b"not found\n"

        extra = []
        if status == 200 and "status" not in items:
            extra = self.validators(items, content, attempt)
            partial = self.ranged(items, content, extra)
            if partial is not None:
                status, content, more = partial
                extra = extra + more

        if "flip" in items and content:
            at = min(number(items, "flip", len(content) // 2), len(content) - 1)
            content = content[:at] + bytes([content[at] ^ 0xFF]) + content[at + 1:]
        if "long" in items:
            content = content + b"X" * number(items, "long", 1)

        length = len(content)
        if "length" in items:
            length = number(items, "length", length)
        if "nolength" in items or "chunked" in items:
            length = None
        if "short" in items:
            content = content[:max(0, len(content) - number(items, "short", 1))]

        if "chunked" in items:
            self.send_all(self.head(status, None, ["Transfer-Encoding: chunked"] + extra))
            for at in range(0, len(content), 65536):
                piece = content[at:at + 65536]
                self.send_all(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.send_all(b"0\r\n\r\n")
            return

        head = self.head(status, length, extra)
        if "trickle" in items:
            after = number(items, "after", 0)
            self.send_all(head + content[:after])
            pause = number(items, "trickle", 1)
            for at in range(after, len(content)):
                if STOP.wait(pause):
                    break
                try:
                    self.wfile.write(content[at:at + 1])
                    self.wfile.flush()
                except OSError:
                    break
        elif "stall" in items:
            after = number(items, "after", 0)
            self.send_all(head + content[:after])
            STOP.wait(number(items, "stall", 0))
            self.send_all(content[after:])
        elif "reset" in items:
            after = number(items, "after", len(content) // 2)
            self.send_all(head + content[:after])
            STOP.wait(number(items, "wait", 0.3))
            self.reset()
        elif "rate" in items:
            self.send_all(head)
            piece = 65536
            pause = piece / max(number(items, "rate", piece), 1)
            for at in range(0, len(content), piece):
                try:
                    self.wfile.write(content[at:at + piece])
                    self.wfile.flush()
                except OSError:
                    break
                if STOP.wait(pause):
                    break
        else:
            self.send_all(head + content)

    def control(self, path, query, body):
        if path == "/__ping":
            self.plain(200, b"ok")
        elif path == "/__quit":
            self.plain(200, b"bye")
            STOP.set()
        elif path == "/__count" or path.startswith("/__count/"):
            key = path[len("/__count"):]
            if path == "/__count":
                key = urllib.parse.parse_qs(query).get("path", [""])[0]
            with LOCK:
                count = COUNTS.get(key, 0)
            self.plain(200, str(count).encode())
        elif path.startswith("/__busy/"):
            with LOCK:
                most = MOST_BUSY.get(path[len("/__busy"):], 0)
            self.plain(200, str(most).encode())
        elif path.startswith("/__request/"):
            index, _, rest = path[len("/__request/"):].partition("/")
            with LOCK:
                records = list(REQUESTS.get("/" + rest, []))
            n = int(index) if index.isdigit() else 0
            if not 1 <= n <= len(records):
                self.plain(404, b"no such request\n")
                return
            r = records[n - 1]
            text = "%s %s\r\n" % (r["method"], r["target"])
            text += "".join("%s: %s\r\n" % (k, v) for k, v in r["headers"]) + "\r\n"
            self.plain(200, text.encode("latin-1", "replace") + r["body"])
        elif path.startswith("/__requests/"):
            with LOCK:
                records = list(REQUESTS.get(path[len("/__requests"):], []))
            listing = [{
                "method": r["method"],
                "target": r["target"],
                "headers": [list(h) for h in r["headers"]],
                "body_base64": base64.b64encode(r["body"]).decode("ascii"),
            } for r in records]
            self.plain(200, json.dumps(listing).encode())
        elif path.startswith("/__store/") and self.command == "POST":
            with LOCK:
                STORED[path[len("/__store"):]] = body
            self.plain(200, b"stored\n")
        else:
            self.plain(404, b"unknown control request\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128


def write_atomically(path, text):
    temporary = "%s.%d.tmp" % (path, os.getpid())
    with open(temporary, "w") as f:
        f.write(text)
    os.replace(temporary, path)


def main():
    global FOLDER
    parser = argparse.ArgumentParser(description="Fault-injecting HTTP test server")
    parser.add_argument("folder", nargs="?")
    parser.add_argument("--port-file")
    parser.add_argument("--pid-file")
    parser.add_argument("--max-seconds", type=float, default=3600)
    parser.add_argument("--stop-on-eof", action="store_true")
    args = parser.parse_args()
    FOLDER = args.folder

    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    signal.signal(signal.SIGTERM, lambda *_: STOP.set())
    signal.signal(signal.SIGINT, lambda *_: STOP.set())
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    thread.start()

    print(port, flush=True)
    if args.pid_file:
        write_atomically(args.pid_file, "%d\n" % os.getpid())
    if args.port_file:
        write_atomically(args.port_file, "%d\n" % port)
    if args.stop_on_eof:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            STOP.set()
        threading.Thread(target=watch, daemon=True).start()

    deadline = time.monotonic() + args.max_seconds
    while not STOP.wait(0.5):
        if time.monotonic() >= deadline:
            sys.stderr.write("stopping after --max-seconds\n")
            break
    STOP.set()
    server.shutdown()
    server.server_close()
    if args.port_file:
        try:
            with open(args.port_file) as f:
                mine = f.read().strip() == str(port)
            if mine:
                os.remove(args.port_file)
        except OSError:
            pass


if __name__ == "__main__":
    main()
