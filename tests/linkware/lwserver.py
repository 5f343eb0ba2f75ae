#!/usr/bin/env python3
"""A stand-in for the LinkWare Live REST service, for the client's tests.

Written from the protocol as the client's documentation gives it, not from
the client: HTTPS on loopback ports, HTTP Basic authentication, JSON bodies.

  lwserver.py --dir DIR --account USER:PASSWORD --serve CERT:KEY [--serve CERT:KEY ...]

Each --serve listens on its own loopback port with that certificate; the
ports are printed as one line "PORTS p1 p2 ..." once all are listening.
Every request is appended to DIR/requests.log as one JSON object (method,
path, query, headers, body of the sign-in). DIR/control.json, read on every
request when present, switches failures on:
  {"revoked": [token, ...],                      # answered 401
   "fail": {"/v1/projects": "500" | "drop" | "error3000" | "garbage" | "hang" | "huge"}}   # by path prefix
"""

import argparse
import base64
import datetime
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

NOW = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)


def iso(dt):
    return dt.strftime("%Y-%m-%dT%H:%M:%SZ") if dt else None


# Personas: user id -> remember token, organisation, roles.
PERSONAS = {
    "p-100": {"token": "tok-ACME-7f3a9c1e5b", "org": {"id": "org-1", "name": "Acme Cabling"},
              "base_user": {"id": "u-1"}, "roles": ["admin", "project_manager"], "first": "Alice", "last": "Ames"},
    "p-200": {"token": "tok-BETA-2d8e4f6a0c", "org": {"id": "org-2", "name": "Beta Networks"},
              "base_user": None, "roles": ["tech", "viewer"], "first": "Alice", "last": "Ames"},
    "p-300": {"token": "tok-GAMMA-drop-roles", "org": {"id": "org-3", "name": "Gamma"},
              "base_user": None, "roles": [], "first": "Rolf", "last": "Drop"},
}


def persona_record(pid, with_org=True):
    p = PERSONAS[pid]
    rec = {"id": pid, "remember_token": p["token"], "username": "alice@example.com",
           "first_name": p["first"], "last_name": p["last"], "last_login_at": iso(NOW - datetime.timedelta(hours=3))}
    if with_org:
        rec["organization"] = p["org"]
    if p["base_user"]:
        rec["base_user"] = p["base_user"]
    return rec


def user_record(username, personas, **extra):
    rec = {"id": "u-" + username, "username": username, "remember_token": "tok-USER-" + username,
           "email": username + "@example.com", "first_name": "Alice", "last_name": "Ames",
           "locked_out_until": None, "deleted": False, "last_login_at": iso(NOW - datetime.timedelta(days=1)),
           "personas": personas}
    rec.update(extra)
    return rec


# User name -> (password, answer). Answers are built per request so that
# lock times follow the clock.
def users():
    return {
        "alice": ("correct horse", lambda: user_record("alice", [persona_record("p-100"), persona_record("p-200")])),
        "nobody": ("pw", lambda: user_record("nobody", [])),
        "noorg": ("pw", lambda: user_record("noorg", [persona_record("p-200", with_org=False)])),
        "locked": ("pw", lambda: user_record("locked", [persona_record("p-100")],
                                             locked_out_until=iso(NOW + datetime.timedelta(hours=2)))),
        "waslocked": ("pw", lambda: user_record("waslocked", [persona_record("p-100")],
                                                locked_out_until=iso(datetime.datetime.now(datetime.timezone.utc)
                                                                     - datetime.timedelta(seconds=5)))),
        "deleted": ("pw", lambda: user_record("deleted", [persona_record("p-100")], deleted=True)),
        "rolesdrop": ("pw", lambda: user_record("rolesdrop", [persona_record("p-300")])),
    }


def project(i, org):
    # Distinct update times so that every order is well defined.
    p = {"id": "%s-prj-%02d" % (org, i), "name": "Project %02d" % i, "project_number": "PN-%03d" % i,
         "description": ("Building %d fit-out" % i) if i % 3 else None,
         "parent": {"id": "%s-prj-00" % org, "name": "Campus"} if i % 5 == 0 and i else None,
         "num_children": 2 if i == 0 else 0, "customer": "Customer %s" % "ABC"[i % 3],
         "status": "active" if i % 2 else None, "address1": "%d Fibre Street" % i, "address2": None,
         "start_date": iso(datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(days=i)),
         "updated_at": iso(NOW - datetime.timedelta(days=i, hours=i)),
         "created_at": iso(datetime.datetime(2023, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(days=40 - i)),
         "sum_passing_results": 10 + i, "sum_failing_results": i % 4, "sum_warning_results": 1,
         "sum_other_results": 0, "sum_results": 11 + i + i % 4, "sum_expected_results": 20 + i,
         "sum_unknown_results": i % 2}
    return p


PROJECTS = {
    "org-1": [project(i, "org-1") for i in range(40)],
    "org-2": [project(i, "org-2") for i in range(25)],
    "org-3": [],
}

LABELSETS = {
    "org-1-prj-01": [
        {"id": "ls-1", "start": "A-001", "stop": "A-004", "type": "sequence", "count": 4,
         "project_id": "org-1-prj-01", "name": "Floor 1", "updated_at": iso(NOW)},
        {"id": "ls-2", "start": None, "stop": None, "type": "list", "count": 3,
         "project_id": "org-1-prj-01", "name": None, "updated_at": iso(NOW - datetime.timedelta(days=1))},
    ],
}

# Project 02 carries the label sets of the import window's tests: twenty
# twelve-character cable IDs of every status, and IDs of mixed length.
STATUS_CYCLE = [5, 4, 1, 3, 0, 6, 100, 200]
LABELSETS["org-1-prj-02"] = [
    {"id": "ls-20", "start": "CAB-01-A-001", "stop": "CAB-01-A-020", "type": "sequence", "count": 20,
     "project_id": "org-1-prj-02", "name": "Riser", "updated_at": iso(NOW)},
    {"id": "ls-21", "start": "P1", "stop": "PATCH-0003", "type": "list", "count": 3,
     "project_id": "org-1-prj-02", "name": "Patch", "updated_at": iso(NOW)},
]

# Project 03: more label sets than the window shows at once.
LABELSETS["org-1-prj-03"] = [
    {"id": "ls-3%02d" % i, "start": "F3-%02d" % i, "stop": "F3-%02d" % i, "type": "sequence", "count": 1,
     "project_id": "org-1-prj-03", "name": "Floor 3 part %d" % i, "updated_at": iso(NOW)} for i in range(1, 31)]

LABELS = {
    "ls-20": [{"name": "CAB-01-A-%03d" % (i + 1), "status": STATUS_CYCLE[i % 8], "test": "Cat6A Perm Link",
               "test_standard": "TIA-568.2-D"} for i in range(20)],
    "ls-21": [{"name": "P1", "status": 5, "test": None, "test_standard": None},
              {"name": "PATCH-0003", "status": 1, "test": None, "test_standard": None},
              {"name": "PP-02", "status": 4, "test": None, "test_standard": None}],
    "ls-1": [{"name": "A-001", "status": 5, "test": "Cat6A Perm Link", "test_standard": "TIA-568.2-D"},
             {"name": "A-002", "status": 1, "test": "Cat6A Perm Link", "test_standard": "TIA-568.2-D"},
             {"name": "A-003", "status": 2, "test": None, "test_standard": None},
             {"name": "A-004", "status": 200, "test": "", "test_standard": ""}],
    "ls-2": [{"name": "PP1-01", "status": 100, "test": None, "test_standard": None},
             {"name": "PP1-02", "status": 0, "test": None, "test_standard": None},
             {"name": "PP1-03", "status": 4, "test": "OTDR", "test_standard": "ISO 14763-3"}],
}

EQUIPMENT = [
    {"id": "eq-1", "hw_version": "B", "version": "7.2", "type": 1, "model": "DSX-8000", "serial_number": "1234567",
     "organization_id": "org-1", "first_use_date": "2022-05-04T08:00:00Z", "updated_at": iso(NOW),
     "calibration_date": "2024-02-01T00:00:00Z", "last_test_id": "t-9", "last_test_at": "2024-03-01T10:30:00Z"},
    {"id": "eq-2", "hw_version": None, "version": None, "type": 2, "model": "CFP2-Q-QUAD", "serial_number": "77-1",
     "organization_id": "org-1", "first_use_date": None, "updated_at": None, "calibration_date": None,
     "last_test_id": None, "last_test_at": None},
    {"id": "eq-3", "hw_version": "A", "version": "1", "type": 3, "model": "Cat6A PL adapter", "serial_number": "A3",
     "organization_id": "org-1", "first_use_date": "2023-01-10T00:00:00Z", "updated_at": iso(NOW),
     "calibration_date": None, "last_test_id": "", "last_test_at": None},
]

ORDER_FIELDS = {"updated_at": "updated_at", "created_at": "created_at", "start_date": "start_date", "name": "name"}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LinkWareTest/1"

    def log_message(self, fmt, *args):  # the request log is the JSON file
        pass

    # ---- plumbing ----

    def control(self):
        try:
            with open(os.path.join(self.server.dir, "control.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def record(self, body=None):
        parts = urlsplit(self.path)
        entry = {"method": self.command, "path": parts.path, "query": parts.query,
                 "port": self.server.server_address[1], "headers": {k: v for k, v in self.headers.items()}}
        if body is not None:
            entry["body"] = body
        with self.server.log_lock:
            with open(os.path.join(self.server.dir, "requests.log"), "a") as f:
                f.write(json.dumps(entry) + "\n")

    def send(self, status, payload, content_type="application/json", extra=None):
        data = payload if isinstance(payload, bytes) else json.dumps(payload).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def error(self, status, message, code):
        self.send(status, {"error": {"message": message, "code": code}})

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def basic(self):
        h = self.headers.get("Authorization", "")
        if not h.startswith("Basic "):
            return None
        try:
            user, _, password = base64.b64decode(h[6:], validate=True).decode("utf-8").partition(":")
        except (ValueError, UnicodeDecodeError):
            return None
        return user, password

    def persona(self):
        """The persona id the request authenticates as, or None (answered 401)."""
        cred = self.basic()
        if cred and cred[0].startswith("orlenby-"):
            pid = cred[0][len("orlenby-"):]
            p = PERSONAS.get(pid)
            if p and cred[1] == p["token"] and cred[1] not in self.control().get("revoked", []):
                return pid
        self.error(401, "Invalid or revoked token", 3002)
        return None

    def failure(self, path):
        for prefix, kind in self.control().get("fail", {}).items():
            if path.startswith(prefix):
                if kind == "drop":
                    self.drop()
                elif kind == "500":
                    self.send(500, b"Internal Server Error", "text/plain")
                elif kind == "error3000":
                    self.error(401, "Invalid username or password", 3000)
                elif kind == "garbage":
                    self.send(200, b"{not json", "application/json")
                elif kind == "hang":
                    time.sleep(3)
                    self.drop()
                elif kind == "huge":
                    # Announces 1 GB and sends until the client gives up.
                    self.send_response(200)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(1 << 30))
                    self.end_headers()
                    try:
                        for _ in range(1024):
                            self.wfile.write(b" " * (1 << 20))
                    except OSError:
                        pass
                    self.close_connection = True
                return True
        return False

    # ---- endpoints ----

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length).decode("utf-8", "replace")
        path = urlsplit(self.path).path
        self.record(body=raw if path == "/v1/users/login" else None)
        if self.failure(path):
            return
        if path != "/v1/users/login":
            return self.error(404, "No such endpoint", 404)
        if self.basic() != self.server.account:
            return self.error(401, "Invalid API credentials", 1001)
        try:
            body = json.loads(raw)
            assert body.get("type") == "basic"
            user, _, password = base64.b64decode(body["value"]).decode("utf-8").partition(":")
        except Exception:
            return self.error(400, "Malformed sign-in", 2000)
        if user == "boom":
            return self.send(500, b"Internal Server Error", "text/plain")
        if user == "dropper":
            return self.drop()
        if user == "suspended":
            return self.error(403, "Account suspended", 3001)
        known = users().get(user)
        if not known or known[0] != password:
            return self.error(401, "Invalid username or password", 3000)
        self.send(200, known[1]())

    def do_GET(self):
        parts = urlsplit(self.path)
        path, query = parts.path, parse_qs(parts.query)
        self.record()
        if self.failure(path):
            return
        if path == "/v1/redirect/same":
            return self.send(302, b"", "text/plain", {"Location": "/v1/customs"})
        if path == "/v1/redirect/away":
            port = self.server.server_address[1]
            return self.send(302, b"", "text/plain", {"Location": "https://localhost:%d/v1/open/customs" % port})
        if path == "/v1/redirect/plain":
            port = self.server.server_address[1]
            return self.send(302, b"", "text/plain", {"Location": "http://localhost:%d/v1/open/customs" % port})
        if path == "/v1/open/customs":
            # Another server's records: only under the other host name, and
            # without any login.
            if not self.headers.get("Host", "").startswith("localhost:"):
                return self.error(404, "Not found", 404)
            return self.send(200, {"items": [{"id": "rec-other-1"}, {"id": "rec-other-2"}]})
        if path == "/v1/users/p-300/roles":
            return self.drop()
        pid = self.persona()
        if not pid:
            return
        org = PERSONAS[pid]["org"]["id"]
        segs = path.strip("/").split("/")
        if path == "/v1/customs":
            return self.send(200, {"items": []})
        if len(segs) == 4 and segs[:2] == ["v1", "users"] and segs[3] == "roles":
            if segs[2] != pid:
                return self.error(403, "Not your roles", 3003)
            return self.send(200, [{"name": r} for r in PERSONAS[pid]["roles"]])
        if path == "/v1/projects":
            items = list(PROJECTS[org])
            field, _, direction = query.get("orderBy", ["updated_at DESC"])[0].partition(" ")
            key = ORDER_FIELDS.get(field, "updated_at")
            items.sort(key=lambda p: p[key], reverse=direction.upper() == "DESC")
            return self.send(200, {"items": self.page(items, query), "total": len(items)})
        if path == "/v1/labelsets":
            items = LABELSETS.get(query.get("project_id", [""])[0], [])
            return self.send(200, {"items": self.page(items, query)})
        if len(segs) == 4 and segs[:2] == ["v1", "labelsets"] and segs[3] == "labels":
            labels = LABELS.get(segs[2])
            if labels is None:
                return self.error(404, "No such labelset", 404)
            if query.get("format", [""])[0] == "min":
                return self.send(200, {"items": labels})
            return self.send(200, {"labels": [l["name"] for l in labels]})
        if path == "/v1/equipment":
            return self.send(200, {"items": EQUIPMENT if org == "org-1" else []})
        self.error(404, "No such endpoint", 404)

    @staticmethod
    def page(items, query):
        if "limit" not in query:
            return items
        limit, offset = int(query["limit"][0]), int(query.get("offset", ["0"])[0])
        return items[offset:offset + limit]


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped connections are the point


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--account", required=True)
    ap.add_argument("--serve", action="append", required=True)
    args = ap.parse_args()
    user, _, password = args.account.partition(":")
    lock = threading.Lock()
    ports = []
    for spec in args.serve:
        cert, key = spec.split(":")
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        httpd = Server(("127.0.0.1", 0), Handler)
        httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
        httpd.dir, httpd.account, httpd.log_lock = args.dir, (user, password), lock
        ports.append(httpd.server_address[1])
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
    print("PORTS " + " ".join(str(p) for p in ports), flush=True)
    sys.stdin.read()  # runs until the test closes standard input or ends the process


if __name__ == "__main__":
    main()
