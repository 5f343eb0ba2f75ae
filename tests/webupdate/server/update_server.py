#!/usr/bin/env python3
"""A stand-in for the maker's update service, on loopback only.

Answers SoftwareUpdateQuery.php with the inventory text a test posted and
SoftwareDownloadFile.php with the chunked download answer: two leading bytes,
then chunks of 8 hex digits offset, 4 hex digits length, 8 hex digits check
value and the data. The check value is computed here from its description
(each byte's bits from bit 7 down, then a 0 bit, into a 32-bit register that
is shifted left and xor'ed with 0x1021 when bit 15 was set).

Faults of the download script also include "chunked" (the answer in HTTP
chunks of uneven sizes) and "redirect" (a 302, or "status", to the same
request on the listener "to", or to "location").

Listens on: plain HTTP, HTTPS with a certificate of test CA "A", HTTPS with a
certificate of another CA "B", a forwarding HTTP proxy and a SOCKS 5 proxy.
Prints one line "READY {json}" with the ports and CA files once listening.

Control (plain HTTP port):
  POST /_control/inventory   body: the query answer, verbatim
  POST /_control/faults      body: JSON list of faults (see Fault)
  POST /_control/proxyauth   body: JSON {"user": .., "password": ..} or {}
  POST /_control/submit      body: JSON {"features": text, "assets": {id: {"file": served
                             file, "name": first line (default the file)}}, "replies":
                             [{"topic": t, "body": text, "times": n}]} for ClientSubmit.php
  POST /_control/reset       clears faults, log, inventory and submit set-up
  GET  /_control/log         JSON list of the requests seen

ClientSubmit.php takes a form post "topic=T&name=value&..." (values with
"%25" "%26" "%2B" "%3C" "%3E" for the five escaped characters, "=" kept)
and records its raw body and fields. A queued reply of the topic is sent
first; otherwise FeatureQuery answers the features text, AssetGrab the
asset's name line followed by the chunked download answer of its file from
the posted "offset" (or "ERROR no such asset"), and every other topic
"ack".
"""

import argparse
import base64
import hashlib
import json
import mmap
import os
import select
import shutil
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOOPBACK = "127.0.0.1"

# ---------------------------------------------------------------- check value

def _tables():
    t, q = [0] * 512, [0] * 512
    for top in range(512):
        low, quot = top << 7, 0
        for _ in range(9):
            hi = (low >> 15) & 1
            quot = (quot << 1) | hi
            low = (low << 1) & 0xFFFF
            if hi:
                low ^= 0x1021
        t[top], q[top] = low, quot
    return t, q

_T, _Q = _tables()


def check_value_bitwise(data):
    reg = 0
    for b in data:
        for i in range(8, -1, -1):
            bit = (b >> (i - 1)) & 1 if i > 0 else 0
            hi = reg & 0x8000
            reg = ((reg << 1) | bit) & 0xFFFFFFFF
            if hi:
                reg ^= 0x1021
    return reg


def check_value(data):
    """The same register, one byte (nine steps) per table look-up."""
    low = high = 0
    t, q = _T, _Q
    for b in data:
        top = low >> 7
        low = ((low << 9) & 0xFFFF) ^ (b << 1) ^ t[top]
        high = ((high << 9) | q[top]) & 0xFFFF
    return (high << 16) | low


_memo = {}
_bodies = {}
_memo_lock = threading.Lock()


def chunk_check(data):
    # Chunks repeat in the large test files: pure Python needs the memo.
    key = (zlib.crc32(data), len(data), bytes(data[:32]))
    with _memo_lock:
        hit = _memo.get(key)
    if hit is None:
        hit = check_value(data)
        with _memo_lock:
            _memo[key] = hit
    return hit

# ---------------------------------------------------------------- state

class State:
    def __init__(self, root):
        self.root = root
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.inventory = b"end\r\n"
            self.features = b"ack\r\nend\r\n"
            self.assets = {}
            self.replies = []
            self.faults = []
            self.log = []
            self.proxy_auth = None

    def record(self, entry):
        with self.lock:
            self.log.append(entry)

    def take_reply(self, topic):
        with self.lock:
            for r in self.replies:
                if r.get("topic") == topic and r.get("times", 1) > 0:
                    r["times"] = r.get("times", 1) - 1
                    return r["body"].encode("latin-1")
        return None

    def take_faults(self, script):
        """Faults for this request; each is used up after its times."""
        taken = []
        with self.lock:
            for f in self.faults:
                if f.get("script", "download") != script:
                    continue
                if f.get("after", 0) > 0:
                    f["after"] -= 1
                elif f.get("times", 1) > 0:
                    f["times"] = f.get("times", 1) - 1
                    taken.append(dict(f))
        return taken


_ESCAPES = {"%25": "%", "%26": "&", "%2B": "+", "%3C": "<", "%3E": ">"}


def form_fields(body):
    """The fields of a post as the client escapes them: split at "&", the
    name ends at the first "=", and only the five escapes are undone."""
    fields = []
    for part in body.decode("latin-1").split("&"):
        name, _, value = part.partition("=")
        out, i = "", 0
        while i < len(value):
            code = value[i:i + 3].upper()
            if code in _ESCAPES:
                out += _ESCAPES[code]
                i += 3
            else:
                out += value[i]
                i += 1
        fields.append([name, out])
    return fields


def bare_name(name):
    return (name not in ("", ".", "..") and "/" not in name and "\\" not in name
            and not any(ord(c) < 32 or ord(c) == 127 for c in name))

# ---------------------------------------------------------------- service

class Fault:
    """Kinds: cut (after "at" bytes of the body), stall (after "at" bytes,
    for "seconds"), corrupt / badcheck / zerocheck / offset / zerolen (on
    chunk number "chunk"), flip (the file byte at "at", with check values
    that match the flipped data), fail (status "status", no body, optional
    "reason"), noheader (close without an answer), silent (no answer for
    "seconds"), lower (header names in lower case). Each applies to the
    next "times" (default 1) requests of its "script" ("download" by
    default, or "query") once "after" (default 0) requests have passed."""


class ServiceHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuibrelTestService/1"

    def log_message(self, fmt, *args):
        pass

    @property
    def state(self):
        return self.server.state

    def send(self, status, body, ctype="text/plain", lower=False, reason=None):
        self.send_response(status, reason)
        headers = [("Content-Type", ctype), ("Content-Length", str(len(body))),
                   ("Content-MD5", base64.b64encode(hashlib.md5(body).digest()).decode()),
                   ("Connection", "close")]
        for k, v in headers:
            self.send_header(k.lower() if lower else k, v)
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = urllib.parse.urlsplit(self.path).path
        if path.rsplit("/", 1)[-1] == "ClientSubmit.php":
            return self.answer_submit(path, body)
        if not path.startswith("/_control/"):
            return self.send(404, b"not found")
        what = path[len("/_control/"):]
        st = self.state
        if what == "inventory":
            with st.lock:
                st.inventory = body
        elif what == "faults":
            with st.lock:
                st.faults = json.loads(body.decode() or "[]")
        elif what == "proxyauth":
            auth = json.loads(body.decode() or "{}")
            with st.lock:
                st.proxy_auth = auth if auth else None
        elif what == "submit":
            cfg = json.loads(body.decode() or "{}")
            with st.lock:
                if "features" in cfg:
                    st.features = cfg["features"].encode("latin-1")
                st.assets = cfg.get("assets", st.assets)
                st.replies = cfg.get("replies", [])
        elif what == "reset":
            st.reset()
        else:
            return self.send(404, b"unknown control")
        self.send(200, b"ok")

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        if path == "/_control/log":
            with self.state.lock:
                body = json.dumps(self.state.log).encode()
            return self.send(200, body, "application/json")
        entry = {"path": path, "query": query, "tls": self.server.tls,
                 "via": self.headers.get("X-Forwarded-Via", "")}
        script = path.rsplit("/", 1)[-1]
        if script == "SoftwareUpdateQuery.php":
            self.answer_query(entry)
        elif script == "SoftwareDownloadFile.php":
            self.answer_download(entry, query)
        else:
            entry["status"] = 404
            self.state.record(entry)
            self.send(404, b"not found")

    def answer_submit(self, path, body):
        fields = form_fields(body)
        topic = fields[0][1] if fields and fields[0][0] == "topic" else ""
        entry = {"path": path, "tls": self.server.tls, "via": self.headers.get("X-Forwarded-Via", ""),
                 "ctype": self.headers.get("Content-Type", ""), "body": body.decode("latin-1"),
                 "fields": fields, "topic": topic}
        faults = self.state.take_faults("submit")
        if self.simple_faults(entry, faults):
            return
        queued = self.state.take_reply(topic)
        if queued is not None:
            entry["status"] = 200
            self.state.record(entry)
            return self.send(200, queued)
        values = dict((n, v) for n, v in fields)
        if topic == "FeatureQuery":
            with self.state.lock:
                reply = self.state.features
        elif topic == "AssetGrab":
            with self.state.lock:
                asset = self.state.assets.get(values.get("id_asset", ""))
            path_ = os.path.join(self.state.root, asset["file"]) if asset and bare_name(asset.get("file", "")) else ""
            try:
                offset = int(values.get("offset", "0"))
            except ValueError:
                offset = -1
            if not path_ or not os.path.isfile(path_) or offset < 0:
                reply = b"ERROR no such asset\r\n"
            else:
                line = (asset.get("name", asset["file"]) + "\r\n").encode("latin-1")
                pieces = [line] + self.build_answer(path_, offset, 0x8000, faults)
                entry["asset"] = asset["file"]
                return self.send_answer(entry, asset["file"], pieces, faults)
        else:
            reply = b"ack\r\n"
        entry["status"] = 200
        self.state.record(entry)
        self.send(200, reply)

    def simple_faults(self, entry, faults):
        for f in faults:
            if f["kind"] == "silent":
                entry["status"] = 0
                self.state.record(entry)
                time.sleep(f.get("seconds", 5))
                self.close_connection = True
                return True
            if f["kind"] == "noheader":
                entry["status"] = 0
                self.state.record(entry)
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return True
            if f["kind"] == "redirect":
                # To the same script and query on another of the listeners
                # ("https", "http", ...), or to "location" as given.
                target = f.get("location") or "%s://%s:%d%s" % (
                    "http" if f.get("to", "https") == "http" else "https", LOOPBACK,
                    self.state.ports[f.get("to", "https")], self.path)
                entry["status"] = f.get("status", 302)
                self.state.record(entry)
                self.send_response(entry["status"])
                for k, v in (("Location", target), ("Content-Length", "0"), ("Connection", "close")):
                    self.send_header(k, v)
                self.end_headers()
                self.close_connection = True
                return True
            if f["kind"] == "fail":
                entry["status"] = f.get("status", 500)
                self.state.record(entry)
                self.send(entry["status"], b"", reason=f.get("reason"))
                return True
        return False

    def answer_query(self, entry):
        faults = self.state.take_faults("query")
        if self.simple_faults(entry, faults):
            return
        with self.state.lock:
            body = self.state.inventory
        entry["status"] = 200
        self.state.record(entry)
        stall = [f for f in faults if f["kind"] == "stall"]
        if stall:
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: stall[0].get("at", 0)])
            self.wfile.flush()
            time.sleep(stall[0].get("seconds", 5))
            self.close_connection = True
            return
        self.send(200, body, lower=any(f["kind"] == "lower" for f in faults))

    def answer_download(self, entry, query):
        faults = self.state.take_faults("download")
        name = query.get("filename", "")
        try:
            offset = int(query.get("byteoffset", "0"))
            bufsize = int(query.get("buffersize", "32768"))
        except ValueError:
            offset, bufsize = -1, 0
        entry["byteoffset"] = offset
        path = os.path.join(self.state.root, name)
        if not bare_name(name) or not os.path.isfile(path) or offset < 0 or not 0 < bufsize <= 0x8000:
            entry["status"] = 404
            self.state.record(entry)
            return self.send(404, b"ERROR no such file")
        if self.simple_faults(entry, faults):
            return
        stat = os.stat(path)
        cache_key = (path, stat.st_mtime_ns, stat.st_size, offset, bufsize)
        body = None
        if not faults:
            with _memo_lock:
                body = _bodies.get(cache_key)
        if body is None:
            body = self.build_answer(path, offset, bufsize, faults)
            if not faults:
                # Kept whole and sent from one buffer: repeats (the benchmark)
                # go as fast as the socket.
                body = [b"".join(body)]
                with _memo_lock:
                    _bodies.clear()  # one answer kept: the large files are large
                    _bodies[cache_key] = body
        self.send_answer(entry, name, body, faults)

    def build_answer(self, path, offset, bufsize, faults):
        """The answer as a list of pieces: chunk fields and views into the
        file's content, so that a large answer is never copied whole."""
        with open(path, "rb") as fh:
            size = os.fstat(fh.fileno()).st_size
            mapped = mmap.mmap(fh.fileno(), 0, access=mmap.ACCESS_READ) if size else b""
        content = memoryview(mapped)[offset:]
        flips = [f["at"] - offset for f in faults if f["kind"] == "flip" and 0 <= f["at"] - offset < len(content)]
        if flips:
            changed = bytearray(content)
            for at in flips:
                changed[at] ^= 0x01
            content = memoryview(bytes(changed))
        by_chunk = {}
        for f in faults:
            if "chunk" in f:
                by_chunk.setdefault(f["chunk"], []).append(f["kind"])

        pieces = [b"OK"]
        pos = 0
        index = 0
        while pos < len(content):
            data = content[pos:pos + bufsize]
            check = chunk_check(data)
            kinds = by_chunk.get(index, [])
            off, length = offset + pos, len(data)
            if "zerolen" in kinds:
                pieces.append(b"%08X%04X%08X" % (off, 0, 0))
                break
            if "badcheck" in kinds:
                check ^= 0x00010000
            if "zerocheck" in kinds:
                check = 0
            if "offset" in kinds:
                off += 0x8000
            if "corrupt" in kinds:
                data = bytes([data[0] ^ 0xFF]) + data[1:].tobytes()
            pieces.append(b"%08X%04X%08X" % (off, length, check))
            pieces.append(data)
            pos += length
            index += 1
        return pieces

    def send_answer(self, entry, name, pieces, faults):
        lower = any(f["kind"] == "lower" for f in faults)
        cut = [f for f in faults if f["kind"] in ("cut", "stall")]
        total = sum(len(p) for p in pieces)
        entry["status"] = 200
        entry["size"] = total
        self.state.record(entry)

        self.send_response(200)
        chunked = any(f["kind"] == "chunked" for f in faults)
        for k, v in (("Content-Type", "application/octet-stream"),
                     ("Transfer-Encoding", "chunked") if chunked else ("Content-Length", str(total)),
                     ("Content-Disposition", "attachment; filename=" + name)):
            self.send_header(k.lower() if lower else k, v)
        if cut:
            self.send_header("Connection", "close")
        self.end_headers()
        if chunked:
            return self.send_chunked(b"".join(pieces))
        # Written in batches of about 1 MiB, gathered in one reused buffer.
        limit = max(0, min(total, cut[0].get("at", 0))) if cut else total
        batch = bytearray()
        sent = 0
        step = 1 << 20
        for p in pieces:
            if sent >= limit:
                break
            p = memoryview(p)[:limit - sent]
            sent += len(p)
            if len(p) >= step:
                if batch:
                    self.wfile.write(batch)
                    batch.clear()
                for i in range(0, len(p), step):
                    self.wfile.write(p[i:i + step])
                continue
            batch += p
            if len(batch) >= step:
                self.wfile.write(batch)
                batch.clear()
        if batch:
            self.wfile.write(batch)
        self.wfile.flush()
        if cut:
            if cut[0]["kind"] == "stall":
                time.sleep(cut[0].get("seconds", 5))
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


    def send_chunked(self, body):
        """The answer in HTTP chunks of uneven sizes, some with an extension,
        then a trailer field."""
        sizes = [1, 7, 4093, 65536, 3, 100000, 16384]
        at = i = 0
        while at < len(body):
            n = min(sizes[i % len(sizes)], len(body) - at)
            ext = ";piece=%d" % i if i % 3 == 1 else ""
            self.wfile.write(b"%x%s\r\n" % (n, ext.encode()) + body[at:at + n] + b"\r\n")
            at += n
            i += 1
        self.wfile.write(b"0\r\nX-Pieces: %d\r\n\r\n" % i)
        self.wfile.flush()


class ServiceServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, state, tls_context=None):
        super().__init__((LOOPBACK, 0), ServiceHandler)
        self.state = state
        self.tls_context = tls_context
        self.tls = tls_context is not None

    def finish_request(self, request, client_address):
        # The handshake runs in the request's own thread.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

# ---------------------------------------------------------------- proxies

def relay(a, b):
    socks = [a, b]
    try:
        while True:
            ready, _, _ = select.select(socks, [], [], 30)
            if not ready:
                return
            for s in ready:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        return


class ProxyHandler(socketserver.BaseRequestHandler):
    """A forwarding HTTP proxy: absolute-form requests and CONNECT tunnels,
    to loopback only."""

    def handle(self):
        st = self.server.state
        conn = self.request
        pending = b""
        # A 407 keeps the connection, as proxies do: the client asks again
        # on it with its credentials (a CONNECT for https does).
        while True:
            head = pending
            while b"\r\n\r\n" not in head:
                data = conn.recv(65536)
                if not data:
                    return
                head += data
            head, rest = head.split(b"\r\n\r\n", 1)
            lines = head.decode("latin-1").split("\r\n")
            method, target, version = lines[0].split(" ", 2)
            headers = [l for l in lines[1:] if l]
            auth = next((l.split(":", 1)[1].strip() for l in headers
                         if l.lower().startswith("proxy-authorization:")), "")
            with st.lock:
                need = st.proxy_auth
            entry = {"proxy": method, "target": target, "auth": bool(auth)}
            if need:
                want = "Basic " + base64.b64encode(("%s:%s" % (need["user"], need["password"])).encode()).decode()
                if auth != want:
                    entry["status"] = 407
                    st.record(entry)
                    conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
                    pending = rest
                    continue
            break
        if method == "CONNECT":
            host, port = target.rsplit(":", 1)
            if host not in (LOOPBACK, "localhost"):
                return
            entry["status"] = 200
            st.record(entry)
            upstream = socket.create_connection((LOOPBACK, int(port)))
            conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            relay(conn, upstream)
            upstream.close()
            return
        url = urllib.parse.urlsplit(target)
        if url.hostname not in (LOOPBACK, "localhost"):
            return
        entry["status"] = 200
        st.record(entry)
        upstream = socket.create_connection((LOOPBACK, url.port or 80))
        path = url.path + ("?" + url.query if url.query else "")
        kept = [h for h in headers if not h.lower().startswith(("proxy-", "connection:", "keep-alive:"))]
        kept += ["Connection: close", "X-Forwarded-Via: http-proxy"]
        upstream.sendall(("%s %s %s\r\n" % (method, path, version)).encode("latin-1")
                         + "\r\n".join(kept).encode("latin-1") + b"\r\n\r\n" + rest)
        relay(conn, upstream)
        upstream.close()


class Socks5Handler(socketserver.BaseRequestHandler):
    """SOCKS 5 with "no authentication" or user and password, CONNECT only,
    to loopback only."""

    def recv_exact(self, n):
        data = b""
        while len(data) < n:
            more = self.request.recv(n - len(data))
            if not more:
                raise OSError("closed")
            data += more
        return data

    def handle(self):
        st = self.server.state
        c = self.request
        try:
            ver, n = self.recv_exact(2)
            methods = self.recv_exact(n)
            with st.lock:
                need = st.proxy_auth
            if need:
                if 2 not in methods:
                    c.sendall(b"\x05\xff")
                    return
                c.sendall(b"\x05\x02")
                _, ulen = self.recv_exact(2)
                user = self.recv_exact(ulen).decode()
                (plen,) = self.recv_exact(1)
                password = self.recv_exact(plen).decode()
                ok = user == need["user"] and password == need["password"]
                c.sendall(b"\x01\x00" if ok else b"\x01\x01")
                if not ok:
                    st.record({"proxy": "SOCKS5", "status": 407})
                    return
            else:
                c.sendall(b"\x05\x00")
            ver, cmd, _, atyp = self.recv_exact(4)
            if atyp == 1:
                host = socket.inet_ntoa(self.recv_exact(4))
            elif atyp == 3:
                (hlen,) = self.recv_exact(1)
                host = self.recv_exact(hlen).decode()
            else:
                return
            (port,) = struct.unpack(">H", self.recv_exact(2))
            if cmd != 1 or host not in (LOOPBACK, "localhost"):
                c.sendall(b"\x05\x02\x00\x01" + b"\0" * 6)
                return
            st.record({"proxy": "SOCKS5", "target": "%s:%d" % (host, port), "status": 200})
            upstream = socket.create_connection((LOOPBACK, port))
            c.sendall(b"\x05\x00\x00\x01" + socket.inet_aton(LOOPBACK) + struct.pack(">H", port))
            relay(c, upstream)
            upstream.close()
        except OSError:
            return


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, state, handler):
        super().__init__((LOOPBACK, 0), handler)
        self.state = state

# ---------------------------------------------------------------- certificates

def make_certs(folder):
    """Two test CAs, each with a server certificate for 127.0.0.1; made once
    and shared by every server that points at the same folder."""
    done = os.path.join(folder, "complete")
    if os.path.exists(done):
        return
    tmp = "%s.tmp.%d" % (folder, os.getpid())
    os.makedirs(tmp, exist_ok=True)
    ext = os.path.join(tmp, "server.ext")
    with open(ext, "w") as fh:
        fh.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                 "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")

    def run(*args):
        subprocess.run(["openssl", *args], cwd=tmp, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for ca in ("A", "B"):
        run("req", "-x509", *ec, "-keyout", "ca%s.key" % ca, "-out", "ca%s.pem" % ca, "-days", "3650",
            "-subj", "/CN=Quibrel Test CA %s" % ca,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        run("req", *ec, "-keyout", "server%s.key" % ca, "-out", "server%s.csr" % ca, "-subj", "/CN=127.0.0.1")
        run("x509", "-req", "-in", "server%s.csr" % ca, "-CA", "ca%s.pem" % ca, "-CAkey", "ca%s.key" % ca,
            "-CAcreateserial", "-out", "server%s.pem" % ca, "-days", "3650", "-extfile", "server.ext")
    open(os.path.join(tmp, "complete"), "w").close()
    try:
        os.rename(tmp, folder)
    except OSError:
        shutil.rmtree(tmp, ignore_errors=True)  # another server made them first
    if not os.path.exists(done):
        raise SystemExit("certificates could not be made in " + folder)


def tls_context(folder, ca):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(folder, "server%s.pem" % ca), os.path.join(folder, "server%s.key" % ca))
    return ctx

# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", required=True, help="folder of the files the download script serves")
    ap.add_argument("--certs", required=True, help="folder for the test certificates (made when missing)")
    ap.add_argument("--selftest", action="store_true", help="check the check value and exit")
    args = ap.parse_args()
    if args.selftest:
        assert check_value(b"abc") == check_value_bitwise(b"abc") == 0x033A4CBC
        assert check_value(b"a") == 0x000000C2
        print("ok")
        return
    make_certs(args.certs)
    state = State(os.path.abspath(args.root))
    servers = {
        "http": ServiceServer(state),
        "https": ServiceServer(state, tls_context(args.certs, "A")),
        "https_other_ca": ServiceServer(state, tls_context(args.certs, "B")),
        "proxy": ProxyServer(state, ProxyHandler),
        "socks5": ProxyServer(state, Socks5Handler),
    }
    for s in servers.values():
        threading.Thread(target=s.serve_forever, daemon=True).start()
    info = {name: s.server_address[1] for name, s in servers.items()}
    state.ports = dict(info)
    info["ca"] = os.path.abspath(os.path.join(args.certs, "caA.pem"))
    info["other_ca"] = os.path.abspath(os.path.join(args.certs, "caB.pem"))
    print("READY " + json.dumps(info), flush=True)
    # Ends with the test: when standard input closes, or on a signal.
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
