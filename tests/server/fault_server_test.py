#!/usr/bin/env python3
"""Checks that fault_server.py stops by itself in every way it promises, so a
test run can never be held up by it, and that its bookkeeping answers."""

import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fault_server.py")


class FaultServerTest(unittest.TestCase):
    def start(self, *args):
        process = subprocess.Popen([sys.executable, SERVER, *args], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        def stop():
            if process.poll() is None:
                process.kill()
            process.wait()
            process.stdin.close()
            process.stdout.close()
        self.addCleanup(stop)
        port = int(process.stdout.readline())
        return process, "http://127.0.0.1:%d" % port

    def get(self, url):
        with urllib.request.urlopen(url, timeout=10) as response:
            return response.read()

    def statuses(self, url, times):
        """The status of each of `times` requests for `url`, in order."""
        found = []
        for _ in range(times):
            try:
                self.get(url)
                found.append(200)
            except urllib.error.HTTPError as failure:
                found.append(failure.code)
        return found

    def test_stops_after_max_seconds(self):
        process, _ = self.start("--max-seconds", "1")
        self.assertEqual(process.wait(timeout=10), 0)

    def test_stops_when_stdin_closes(self):
        process, _ = self.start("--stop-on-eof")
        process.stdin.close()
        self.assertEqual(process.wait(timeout=10), 0)

    def test_stops_on_quit_and_removes_its_port_file(self):
        with tempfile.TemporaryDirectory() as folder:
            port_file = os.path.join(folder, "port")
            process, url = self.start("--port-file", port_file)
            for _ in range(100):
                if os.path.exists(port_file):
                    break
                time.sleep(0.05)
            with open(port_file) as f:
                self.assertEqual(url.rsplit(":", 1)[1], f.read().strip())
            self.assertEqual(self.get(url + "/__quit"), b"bye")
            self.assertEqual(process.wait(timeout=10), 0)
            self.assertFalse(os.path.exists(port_file))

    def test_counts_serves_and_records(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "a b.txt"), "wb") as f:
                f.write(b"file content")
            process, url = self.start("--max-seconds", "60", folder)
            self.assertEqual(self.get(url + "/a%20b.txt?v=1"), b"file content")
            self.assertEqual(self.get(url + "/__count/a%20b.txt"), b"1")
            self.assertEqual(self.get(url + "/__count?path=/a%2520b.txt"), b"1")
            self.assertEqual(self.get(url + "/__fault/gen=10,flip=0/x"),
                             bytes([0xFF, 0x83, 0x06, 0x89, 0x0C, 0x8F, 0x12, 0x96, 0x19, 0x9C]))
            with self.assertRaises(urllib.error.HTTPError) as failure:
                self.get(url + "/../etc/passwd")
            self.assertEqual(failure.exception.code, 404)
            request = urllib.request.Request(url + "/__fault/status=413/hata", data=b"rapor",
                                             headers={"X-DM-Rapor-Parca": "rapor"})
            with self.assertRaises(urllib.error.HTTPError) as failure:
                urllib.request.urlopen(request, timeout=10)
            self.assertEqual(failure.exception.code, 413)
            recorded = self.get(url + "/__request/1/__fault/status=413/hata")
            self.assertTrue(recorded.startswith(b"POST /__fault/status=413/hata\r\n"))
            self.assertIn(b"\r\nx-dm-rapor-parca: rapor\r\n", recorded.lower())
            self.assertTrue(recorded.endswith(b"\r\n\r\nrapor"))
            self.get(url + "/__quit")
            self.assertEqual(process.wait(timeout=10), 0)

    def test_faults_apply_to_the_chosen_attempts_only(self):
        process, url = self.start("--max-seconds", "60")
        self.assertEqual(self.statuses(url + "/__fault/gen=3,from=2,to=2,status=500/x", 3), [200, 500, 200])
        self.assertEqual(self.get(url + "/__count/__fault/gen=3,from=2,to=2,status=500/x"), b"3")
        self.assertEqual(self.statuses(url + "/__fault/gen=3,to=1,later=503/y", 3), [200, 503, 503])

    def test_mirror_roles(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, data in (("manifest.json", b"{}"), ("manifest.json.sig", b"imza"), ("a.pak", b"0123456789")):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            process, url = self.start("--max-seconds", "60", folder)
            # role: path -> (status, body)
            expected = {
                "down": {"manifest.json": (503, None), "a.pak": (503, None)},
                "wrong": {"manifest.json": (200, b"{}"), "manifest.json.sig": (200, b"imza"),
                          "a.pak": (200, b"01234\xca6789")},
                "nofiles": {"manifest.json": (200, b"{}"), "manifest.json.sig": (200, b"imza"), "a.pak": (404, None)},
                "ok": {"manifest.json": (200, b"{}"), "a.pak": (200, b"0123456789")},
            }
            for role, paths in expected.items():
                for path, (status, body) in paths.items():
                    # "on" and "from"/"to" do not narrow a role.
                    got = self.fetch(url + "/__fault/mirror=%s,on=.x,from=5/%s" % (role, path), {})
                    self.assertEqual(got[0], status, (role, path))
                    if body is not None:
                        self.assertEqual(got[2], body, (role, path))
            self.assertEqual(self.get(url + "/__count/__fault/mirror=ok,on=.x,from=5/a.pak"), b"1")

    def fetch(self, url, headers):
        """(status, headers, body) of a GET, whatever the status."""
        request = urllib.request.Request(url, headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                return response.status, response.headers, response.read()
        except urllib.error.HTTPError as failure:
            return failure.code, failure.headers, failure.read()

    def test_ranges_follow_the_validator(self):
        process, url = self.start("--max-seconds", "60")
        whole = self.get(url + "/__fault/gen=100/r")
        status, headers, _ = self.fetch(url + "/__fault/gen=100/r", {})
        etag = headers["ETag"]
        self.assertTrue(etag.startswith('"'))
        self.assertEqual(headers["Last-Modified"], "Mon, 07 Dec 2026 10:00:00 GMT")
        # (items, request headers, status, body, Content-Range)
        rows = [
            ("gen=100", {"Range": "bytes=40-"}, 206, whole[40:], "bytes 40-99/100"),
            ("gen=100", {"Range": "bytes=40-", "If-Range": etag}, 206, whole[40:], "bytes 40-99/100"),
            ("gen=100", {"Range": "bytes=40-", "If-Range": "Mon, 07 Dec 2026 10:00:00 GMT"}, 206, whole[40:],
             "bytes 40-99/100"),
            ("gen=100", {"Range": "bytes=40-", "If-Range": '"other"'}, 200, whole, None),
            ("gen=100", {"Range": "bytes=100-"}, 416, b"", "bytes */100"),
            ("gen=100,norange", {"Range": "bytes=40-"}, 200, whole, None),
            ("gen=100,vchange", {"Range": "bytes=40-", "If-Range": etag}, 200, whole, None),
            ("gen=100,ifrangeoff", {"Range": "bytes=40-", "If-Range": '"other"'}, 206, whole[40:],
             "bytes 40-99/100"),
            ("gen=100,badrange", {"Range": "bytes=40-"}, 206, whole[41:], "bytes 41-99/100"),
        ]
        for items, sent, want_status, want_body, want_range in rows:
            with self.subTest(items=items, sent=sent):
                status, headers, body = self.fetch(url + "/__fault/%s/r" % items, sent)
                self.assertEqual(status, want_status)
                self.assertEqual(body, want_body)
                self.assertEqual(headers.get("Content-Range"), want_range)
        _, headers, _ = self.fetch(url + "/__fault/gen=100,weaketag/r", {})
        self.assertTrue(headers["ETag"].startswith('W/"'))
        self.assertIsNone(headers.get("Last-Modified"))
        _, headers, _ = self.fetch(url + "/__fault/gen=100,noetag/r", {})
        self.assertIsNone(headers.get("ETag"))

    def test_range_lists(self):
        process, url = self.start("--max-seconds", "60")
        whole = self.get(url + "/__fault/gen=100/l")
        boundary = "multipart/byteranges; boundary=fault-server-ranges-7d1c"

        def parts(*ranges):
            body = b""
            for first, last in ranges:
                body += (b"\r\n--fault-server-ranges-7d1c\r\nContent-Type: application/octet-stream\r\n"
                         b"Content-Range: bytes %d-%d/100\r\n\r\n" % (first, last)) + whole[first:last + 1]
            return body + b"\r\n--fault-server-ranges-7d1c--\r\n"

        flipped = bytes([whole[10] ^ 0xFF]) + whole[11:20]
        # (items, Range, status, body, Content-Type, Content-Range)
        rows = [
            ("gen=100", "bytes=10-19", 206, whole[10:20], "application/octet-stream", "bytes 10-19/100"),
            ("gen=100", "bytes=-5", 206, whole[95:], "application/octet-stream", "bytes 95-99/100"),
            ("gen=100", "bytes=90-200", 206, whole[90:], "application/octet-stream", "bytes 90-99/100"),
            ("gen=100", "bytes=10-19,30-39", 206, parts((10, 19), (30, 39)), boundary, None),
            ("gen=100", "bytes=50-59, 0-4,95-", 206, parts((50, 59), (0, 4), (95, 99)), boundary, None),
            ("gen=100", "bytes=10-19,200-300", 206, whole[10:20], "application/octet-stream", "bytes 10-19/100"),
            ("gen=100", "bytes=200-300,400-", 416, b"", "application/octet-stream", "bytes */100"),
            ("gen=100", "bytes=19-10", 200, whole, "application/octet-stream", None),
            ("gen=100", "lines=1-2", 200, whole, "application/octet-stream", None),
            ("gen=100,norange", "bytes=10-19,30-39", 200, whole, "application/octet-stream", None),
            ("gen=100,singlerange", "bytes=10-19,30-39", 200, whole, "application/octet-stream", None),
            ("gen=100,singlerange", "bytes=10-19", 206, whole[10:20], "application/octet-stream", "bytes 10-19/100"),
            ("gen=100,rangejoin", "bytes=10-19,30-39", 206, whole[10:40], "application/octet-stream", "bytes 10-39/100"),
            ("gen=100,rangecut=3", "bytes=10-19,30-39", 206, parts((10, 16), (30, 36)), boundary, None),
            ("gen=100,rangecut=30", "bytes=10-19", 206, whole[10:11], "application/octet-stream", "bytes 10-10/100"),
            ("gen=100,rangeflip", "bytes=10-19", 206, flipped, "application/octet-stream", "bytes 10-19/100"),
        ]
        for items, asked, want_status, want_body, want_type, want_range in rows:
            with self.subTest(items=items, asked=asked):
                status, headers, body = self.fetch(url + "/__fault/%s/l" % items, {"Range": asked})
                self.assertEqual(status, want_status)
                self.assertEqual(body, want_body)
                self.assertEqual(headers.get("Content-Type"), want_type)
                self.assertEqual(headers.get("Content-Range"), want_range)
                if want_status != 416:
                    self.assertEqual(int(headers["Content-Length"]), len(want_body))

    def test_trickle_sends_a_byte_at_a_time(self):
        process, url = self.start("--max-seconds", "60")
        started = time.monotonic()
        body = self.get(url + "/__fault/gen=6,trickle=0.2,after=2/t")
        self.assertEqual(body, self.get(url + "/__fault/gen=6/t2"))
        self.assertGreaterEqual(time.monotonic() - started, 0.7)

    def test_rate_paces_the_body_and_busy_counts_answers_at_once(self):
        process, url = self.start("--max-seconds", "60")
        path = "/__fault/gen=200000,rate=400000/p"
        results = []
        threads = [threading.Thread(target=lambda: results.append(self.get(url + path))) for _ in range(3)]
        started = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        self.assertEqual(results, [self.get(url + "/__fault/gen=200000/p2")] * 3)
        self.assertEqual(self.get(url + "/__busy" + path), b"3")
        self.assertEqual(self.get(url + "/__busy/__fault/gen=200000/p2"), b"1")
        self.assertEqual(self.get(url + "/__busy/nothing"), b"0")


if __name__ == "__main__":
    unittest.main()
